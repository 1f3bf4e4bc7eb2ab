#pragma once
// V2, the XML documents: each parses with the framework's reader and the in-house node layer;
// only items.xml, skills.xml and the property files hold several top-level elements; ASCII
// only, but xml\en\en.xml, which is UTF-8 with its byte-order mark and characters U+0020 to
// U+00FF; no '&' (no entity); every comment opens with "<!-- "; no attribute value ends in '/'
// right before '>' (the reader would take it for the end of an empty element).
#include <string>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

// shownName names the document in findings; openName is how the game's reader opens it (an
// archive entry, or a file on disk); bytes are its content.
void CheckXmlDocument(const std::string& shownName, const std::string& openName, const std::string& bytes,
                      Findings& findings);

}  // namespace harvora::tools
