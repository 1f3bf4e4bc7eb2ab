/*
 * Puts the process into the state the game runs in, for as long as a GameFiles object lives, and
 * reads whole files through the archives. The constructor enters the folder, opens the archives,
 * then sets the language and the property files that depend on it; the destructor puts the earlier
 * state back.
 */
#include "tools/contentcheck/game_files.h"

#include "framework/media/PakByteSource.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/files.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"

namespace harvora::tools {

GameFiles::GameFiles(const std::string& gameFolder)
    : previousFolder_(platform::current_directory()), previousLanguage_(tovek::tandry::language()) {
    // On this early return ready_ stays false and no registry has been swapped in.
    if (!platform::set_current_directory(gameFolder)) return;
    reader_ = std::make_unique<Lumo::PakInterface>();
    // In the game's order: the application adds xml.pak, the framework's start main.pak, and a
    // name in both is read from the archive added last.
    reader_->AddArchive("xml.pak");
    reader_->AddArchive("main.pak");
    // If another reader is the registered one, names would resolve through that one, so the object
    // does not count as ready.
    ready_ = Lumo::LookupPakInterface() == reader_.get();
    std::wstring lang;
    if (tovek::tandry::xml::XmlNodeReader("xml/language_id.xml").get_attribute("language", "lang", lang))
        language_.assign(lang.begin(), lang.end());
    tovek::tandry::set_language(language_);
    previousProperties_ = tovek::tandry::property_manager_registry();
    properties_.suppress_saving();
    properties_.add(tovek::tandry::common_property_manager_id, "xml/properties.xml");
    properties_.add(tovek::tandry::lang_property_manager_id, LanguagePropertiesFile());
    tovek::tandry::set_property_manager_registry(&properties_);
}

GameFiles::~GameFiles() {
    // The registry must stop pointing at properties_ before that member is destroyed. After an
    // early return it never did, and previousProperties_ is still null, so it must not be written
    // back.
    if (tovek::tandry::property_manager_registry() == &properties_)
        tovek::tandry::set_property_manager_registry(previousProperties_);
    tovek::tandry::set_language(previousLanguage_);
    reader_.reset();
    platform::set_current_directory(previousFolder_);
}

bool ReadGameFile(const std::string& name, std::string& bytes) {
    const std::unique_ptr<platform::ByteSource> source = Lumo::OpenPakByteSource(name);
    if (!source) return false;
    // Cleared only after the open succeeds: on false the caller's string is unchanged. An empty
    // file gives true and no bytes.
    bytes.clear();
    char block[65536];
    while (const std::size_t got = source->read(block, sizeof block)) bytes.append(block, got);
    return true;
}

}  // namespace harvora::tools
