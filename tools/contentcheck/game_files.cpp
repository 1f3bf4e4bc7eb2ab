#include "tools/contentcheck/game_files.h"

#include "framework/media/PakFileFunctions.h"
#include "platform/files.h"
#include "tandry/skin.h"
#include "tandry/xml_node.h"

namespace harvora::tools {

GameFiles::GameFiles(const std::string& gameFolder)
    : previousFolder_(platform::current_directory()), previousLanguage_(tovek::tandry::language()) {
    if (!platform::set_current_directory(gameFolder)) return;
    reader_ = std::make_unique<Lumo::PakInterface>();
    reader_->AddArchive("main.pak");
    reader_->AddArchive("xml.pak");
    ready_ = Lumo::LookupPakInterface() == reader_.get();
    std::wstring lang;
    if (tovek::tandry::xml::XmlNodeReader("xml/language_id.xml").get_attribute("language", "lang", lang))
        language_.assign(lang.begin(), lang.end());
    tovek::tandry::set_language(language_);
}

GameFiles::~GameFiles() {
    tovek::tandry::set_language(previousLanguage_);
    reader_.reset();
    platform::set_current_directory(previousFolder_);
}

}  // namespace harvora::tools
