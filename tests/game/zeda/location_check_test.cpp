// The check of a location document: what keeps a farm from being made, and what the farm skips.
#include "game/zeda/location_check.h"
#include "game/zeda/name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandry/xml/xml_node.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::check_location_document;
using tovek::harvora::LocationProblems;

// One usable barrel level and one usable box level, the least that keeps the check from reporting
// a storage error. Cases put this text first, so the only problems reported are those of the nodes
// they add after it. It is a plain pointer, so joining it to a literal needs a std::string on one
// side.
constexpr const char* storages =
    "<water_storage><level object=\"barrel_1\" position=\"600 400\" progress_height=\"40\" capacity=\"5\" price=\"0\"/>"
    "</water_storage>"
    "<product_storage><level object=\"box_1\" position=\"690 150\" progress_height=\"30\" capacity=\"6\" price=\"0\"/>"
    "</product_storage>";

// Writes the children inside a root element called top to a real file and reads them back through
// the XML reader, so the tests cover parsing too. The name handed to the check is only the bare
// file name, and the expected messages start with that, not with the temporary path. Passing
// another top gives a document whose root is not the wanted one.
LocationProblems check(const std::string& zeda_children, const char* top = "zeda") {
    test_support::TempFolder folder("harvora-location");
    const std::string text = std::string("<") + top + " time=\"60\">" + zeda_children + "</" + top + ">";
    tovek::tandry::xml::XmlNodeReader document(folder.write("location_9.xml", text));
    return check_location_document(document, "location_9.xml");
}

// The buy list is deliberately uneven: blanks before and after semicolons and a semicolon at the
// end must still give four known kinds. The well_object refers to the two dynamic obstacles by the
// names declared just before it.
TEST(LocationCheckTest, ACompleteDocumentHasNoProblems) {
    const LocationProblems problems =
        check(std::string(storages) +
              "<obstacle position=\"10 20\" dimensions=\"30 40\" image=\"rock\"/>"
              "<dynamic_obstacle name=\"well\" position=\"1 2\" dimensions=\"3 4\"/>"
              "<dynamic_obstacle name=\"pail\" position=\"5 6\" dimensions=\"7 8\"/>"
              "<well_object well=\"well\" pail=\"pail\"/>"
              "<shop><buy items=\"ridges; water_storage;product_storage ; well;\"/></shop>"
              "<buy_vegetation_set vegetations=\"romashka; bluebell\"/>");
    // Comparing with an empty vector instead of asking for emptiness makes a failure print the
    // unexpected messages.
    EXPECT_EQ(problems.errors, std::vector<std::string>());
    EXPECT_EQ(problems.warnings, std::vector<std::string>());
}

// Both lists are compared whole and in order, so a surplus message or one that lands in the wrong
// list fails the case as well.
TEST(LocationCheckTest, ErrorsAndWarningsNameTheFileAndTheNode) {
    struct Case {
        std::string children;
        const char* top;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    // The two storages are also kept apart, so that a case can leave out or spoil one while the
    // other stays complete.
    const std::string water = "<water_storage><level object=\"b\" position=\"1 2\" progress_height=\"3\" capacity=\"4\" price=\"0\"/></water_storage>";
    const std::string boxes = "<product_storage><level object=\"x\" position=\"1 2\" progress_height=\"3\" capacity=\"4\" price=\"0\"/></product_storage>";
    // Nodes and levels are counted from 1 in the messages. A level without one of its attributes
    // is skipped with a warning, and if it was the only one, the storage also gets the error that
    // it has no level. In the last row the blank entry between two semicolons gives no warning, so
    // four entries yield two messages.
    const Case cases[] = {
        {storages, "farm", {"location_9.xml: no \"zeda\" node."}, {}},
        {storages + std::string("<obstacle position=\"10\" dimensions=\"30 40\"/><obstacle position=\"1 2\" dimensions=\"3;4\"/>"),
         "zeda",
         {"location_9.xml: zeda/obstacle 1: \"position\" is not two integers (\"10\").",
          "location_9.xml: zeda/obstacle 2: \"dimensions\" is not two integers (\"3;4\")."},
         {}},
        // More than two numbers: the rectangle takes the first two.
        {storages + std::string("<dynamic_obstacle name=\"d\" position=\"1 2 3\" dimensions=\"4 5\"/>"),
         "zeda",
         {},
         {"location_9.xml: zeda/dynamic_obstacle 1: \"position\" is not two integers (\"1 2 3\"); its first two are "
          "taken."}},
        {water, "zeda", {"location_9.xml: no \"zeda/product_storage\" node: the farm has no box level."}, {}},
        {boxes + "<water_storage><level object=\"b\" position=\"1 2\" capacity=\"4\" price=\"0\"/></water_storage>",
         "zeda",
         {"location_9.xml: zeda/water_storage has no barrel level."},
         {"location_9.xml: zeda/water_storage: level 1 <level> lacks \"progress_height\"; it is skipped."}},
        // The farm is made: the level stands at (0, 0), and nothing is placed for the pail.
        {boxes + "<water_storage><l object=\"b\" position=\"x\" progress_height=\"3\" capacity=\"4\" price=\"0\"/>"
                 "<l object=\"b\" position=\"1 2 3\" progress_height=\"3\" capacity=\"4\" price=\"0\"/></water_storage>",
         "zeda",
         {},
         {"location_9.xml: zeda/water_storage level 1: \"position\" is not two integers (\"x\"); the barrel stands at (0, 0).",
          "location_9.xml: zeda/water_storage level 2: \"position\" is not two integers (\"1 2 3\"); the barrel stands at (0, 0)."}},
        {storages + std::string("<dynamic_obstacle name=\"well\"/><well_object well=\"well\" pail=\"bucket\"/>"),
         "zeda",
         {},
         {"location_9.xml: zeda/well_object: \"pail\" names the unknown dynamic obstacle \"bucket\"; nothing is placed on "
          "the field for it."}},
        {storages + std::string("<shop><buy items=\"ridges;plough; ;vegetation\"/></shop>"),
         "zeda",
         {},
         {"location_9.xml: zeda/shop/buy: the kind \"plough\" is unknown; the shop leaves it out.",
          "location_9.xml: zeda/shop/buy: the kind \"vegetation\" is unknown; the shop leaves it out."}},
    };
    for (const Case& test : cases) {
        // The rows carry no names, so the XML itself identifies the failing one.
        SCOPED_TRACE(test.children);
        const LocationProblems problems = check(test.children, test.top);
        EXPECT_EQ(problems.errors, test.errors);
        EXPECT_EQ(problems.warnings, test.warnings);
    }
}

TEST(LocationCheckTest, AnUnreadableDocumentHasNoFarm) {
    // The reader is built on a path that does not exist and must not throw. The check then has to
    // cope with a reader without a root, and reports the same single error as for a wrong root
    // name.
    tovek::tandry::xml::XmlNodeReader missing("/nonexistent/location_9.xml");
    EXPECT_EQ(check_location_document(missing, "location_9.xml").errors,
              std::vector<std::string>({"location_9.xml: no \"zeda\" node."}));
}

// The semicolon is the one separator: a blank inside a name stays, as in "one name", while blanks,
// tabs and line ends around a name go.
TEST(NameListTest, NamesBetweenSemicolonsTrimmedWithoutEmptyOnes) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Entries that are empty after trimming are dropped, so ";; ;" gives no names at all and
    // "a;;b" gives two, not three.
    const Case cases[] = {
        {"add_water; pour_all;", {"add_water", "pour_all"}},
        {" romashka ;\tbluebell\r\n", {"romashka", "bluebell"}},
        {"", {}},
        {";; ;", {}},
        {"a;;b", {"a", "b"}},
        {"one name", {"one name"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(tovek::harvora::split_names(test.text), test.names);
    }
}

}  // namespace
