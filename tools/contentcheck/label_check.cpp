/*
 * Walks the element trees of the skins and property files and reports each "label" attribute with
 * its line and the place in the language's texts where the word belongs.
 */
#include "tools/contentcheck/label_check.h"

#include <string>
#include <vector>

#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"

namespace harvora::tools {

namespace {

// Builds the path on the way down: "Ok" inside "Menu" becomes "Menu/Ok", reported as
// "Menu/Ok/@label". Top elements have an empty parent and so get no leading slash.
void FindLabels(const std::vector<tovek::tandry::xml::NodePtr>& nodes, const std::string& parent,
                const std::string& file, const std::string& textFile, Findings& findings) {
    for (const tovek::tandry::xml::NodePtr& node : nodes) {
        const std::string element = parent.empty() ? node->name : parent + "/" + node->name;
        for (const tovek::tandry::xml::Attribute& attribute : node->attributes)
            if (attribute.name() == "label")
                findings.Add(ArchiveName(file), AttributeLine(file, element, "label"), "V6", element + "/@label",
                             "a label written here is shown by no button: a button's label is the text " + element +
                                 "/@label of " + textFile);
        FindLabels(node->children, element, file, textFile, findings);
    }
}

}  // namespace

void CheckWrittenLabels(const GameFiles& game, Findings& findings) {
    // The language's text file is left out on purpose, since labels belong there.
    for (const std::string& file :
         {game.SkinFile(), game.CommonSkinFile(), game.LanguagePropertiesFile(), std::string("xml/properties.xml")}) {
        const tovek::tandry::xml::XmlNodeReader document(file);
        FindLabels(document.nodes(), "", file, game.TextFile(), findings);
    }
}

}  // namespace harvora::tools
