// The checks of the items and skills documents, and the strict test of their numbers they use.
#include "game/base/item_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/game_numbers.h"
#include "tandry/xml/xml_node.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::validate_items_document;
using tovek::harvora::validate_skills_document;

// The reader is built from a file path, so the text is first written to a temporary folder. That
// folder object lasts until the return, by which time the reader has been constructed.
tovek::tandry::xml::XmlNodeReader document_of(const std::string& xml) {
    test_support::TempFolder folder("harvora-documents");
    return tovek::tandry::xml::XmlNodeReader(folder.write("doc.xml", xml));
}

TEST(ItemDocumentsTest, NumbersAreReadStrictly) {
    using tovek::harvora::parse_float;
    using tovek::harvora::parse_int;
    // Blanks around the number and a single leading plus are allowed; beyond that the whole text
    // has to be the number.
    EXPECT_EQ(parse_int(" 250 "), 250);
    EXPECT_EQ(parse_int("+7"), 7);
    EXPECT_EQ(parse_int("-2147483648"), INT32_MIN);
    // 2147483648 is one more than the largest 32-bit value and is refused rather than wrapped to a
    // negative number. Text with a valid start, such as "12abc" or "1 2", is refused as well.
    for (const char* bad : {"", " ", "12abc", "1.5", "0x10", "2147483648", "+-1", "--1", "1 2"})
        EXPECT_FALSE(parse_int(bad)) << bad;
    EXPECT_EQ(parse_float("0.25"), 0.25f);
    EXPECT_EQ(parse_float(L"-1e2"), -100.0f);
    // 1e99 is a well-formed number but lies far above the float range of about 3.4e38, so it gives
    // no value instead of infinity. Hexadecimal, "inf" and "nan" are refused too.
    for (const char* bad : {"", "1,5", "inf", "nan", "0x1p3", "1.5.2", "1e99"}) EXPECT_FALSE(parse_float(bad)) << bad;
    // U+0661 is the Arabic-Indic digit one: a digit in Unicode, but not one of the ASCII digits
    // that count here.
    EXPECT_FALSE(parse_int(L"\u0661"));
}

TEST(ItemDocumentsTest, BrokenItemsDocumentsAndTheirMessages) {
    const struct {
        const char* xml;
        // The messages are compared as a list, so their order matters. It follows the checks and
        // not the document: in the last case ridges come first in the XML, but water and the
        // upgrade are reported before them.
        std::vector<std::string> messages;
    } cases[] = {
        {"<weapons><simple_sword attack=\"1\" price=\"10\"/></weapons>"
         "<items><water price=\"3\"/><wells><well price=\"1\" delay=\"0\"/></wells><ridges><location_1 price=\"5\"/>"
         "</ridges></items>",
         {}},
        {"<items/>", {"items.xml: node 'weapons': missing; a new game needs the weapon \"simple_sword\""}},
        {"<weapons><golden_hoe/></weapons>", {"items.xml: node 'weapons': has no \"simple_sword\", which a new game needs"}},
        {"<weapons><simple_sword attack=\"fast\" price=\"1.5\"/></weapons>",
         {"items.xml: node 'weapons/simple_sword': \"attack\" is not a number",
          "items.xml: node 'weapons/simple_sword': \"price\" is not a whole number"}},
        {"<weapons><simple_sword/></weapons><items><wells><well delay=\"-1\" water_capacity=\"lots\"/></wells></items>",
         {"items.xml: node 'items/wells/well': \"delay\" is below 0",
          "items.xml: node 'items/wells/well': \"water_capacity\" is not a whole number"}},
        {"<weapons><simple_sword/></weapons><items><ridges><location_1/><location_2 price=\"1e3\"/></ridges>"
         "<water price=\"x\"/><upgrade_zeda_items><scarecrow price=\"\"/></upgrade_zeda_items></items>",
         {"items.xml: node 'items/water': \"price\" is not a whole number",
          "items.xml: node 'items/upgrade_zeda_items/scarecrow': \"price\" is not a whole number",
          "items.xml: node 'items/ridges/location_1': has no \"price\"",
          "items.xml: node 'items/ridges/location_2': \"price\" is not a whole number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Absence is judged per node: a simple_sword without attributes passes, while a ridge
        // without a price is reported. A delay of "-1" is a whole number and so gets the "below 0"
        // message instead of the format one.
        EXPECT_EQ(validate_items_document(document_of(c.xml), "items.xml"), c.messages);
    }
}

TEST(ItemDocumentsTest, BrokenSkillsDocumentsAndTheirMessages) {
    const struct {
        const char* xml;
        // A missing "k" is only a warning and the entry is skipped; an unreadable "k" is reported
        // without that word. A limit of 0 passes and -0.1 does not, while a level's "l" must be at
        // least 1, so 0 is reported.
        std::vector<std::string> messages;
    } cases[] = {
        {"<character><skills><trade><l1><buy_goods k=\"0.2\"/></l1></trade></skills>"
         "<skill_limits buy_goods=\"0.3\"/><events><kill><s value=\"2\"><attack k=\"0.1\"/></s></kill></events>"
         "</character><exp_levels><s l=\"100\"/></exp_levels>",
         {}},
        {"<character><skills><trade><l1><buy_goods/><sell_goods k=\"a\"/></l1></trade></skills></character>",
         {"skills.xml: node 'character/skills/trade/l1/buy_goods': warning: has no \"k\" and is skipped",
          "skills.xml: node 'character/skills/trade/l1/sell_goods': \"k\" is not a number"}},
        {"<character><skill_limits buy_goods=\"-0.1\" attack=\"much\" ok=\"0\"/></character>",
         {"skills.xml: node 'character/skill_limits': the limit \"attack\" is not a number of 0 or more",
          "skills.xml: node 'character/skill_limits': the limit \"buy_goods\" is not a number of 0 or more"}},
        {"<character><events><kill><s value=\"two\"><attack k=\"?\"/></s></kill></events></character>"
         "<exp_levels><s l=\"0\"/></exp_levels>",
         {"skills.xml: node 'character/events/kill/s': \"value\" is not a number",
          "skills.xml: node 'character/events/kill/s/attack': \"k\" is not a number",
          "skills.xml: node 'exp_levels/s': \"l\" is below 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Limits are reported by attribute name and not as written: "attack" comes before
        // "buy_goods", although the document has them the other way round.
        EXPECT_EQ(validate_skills_document(document_of(c.xml), "skills.xml"), c.messages);
    }
}

}  // namespace
