#pragma once
// The game folder as the game itself sees it: the current folder is the game folder and one
// archive reader, registered for the whole process, holds main.pak and xml.pak, so names such
// as "xml/resource.xml" and "data/fonts/sans12.txt" resolve the way they do in play (archive
// entries first, then loose files). The language of xml/language_id.xml is made current for
// the language forms of data paths. Everything is put back when the object goes.
#include <memory>
#include <string>

#include "framework/media/PakInterface.h"
#include "tandry/properties/property_manager_registry.h"

namespace harvora::tools {

class GameFiles {
public:
    explicit GameFiles(const std::string& gameFolder);
    ~GameFiles();
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    // False when the folder could not be entered or the reader was not the registered one.
    bool Ready() const { return ready_; }
    const std::string& Language() const { return language_; }
    // The language manager's file: "xml/properties_<language>.xml".
    std::string LanguagePropertiesFile() const { return "xml/properties_" + language_ + ".xml"; }
    // The main skin, "xml/<language>/skin_<language>.xml", and its texts, "xml/<language>/<language>.xml".
    std::string SkinFile() const { return "xml/" + language_ + "/skin_" + language_ + ".xml"; }
    std::string TextFile() const { return "xml/" + language_ + "/" + language_ + ".xml"; }
    // The common skin, the same in every language.
    std::string CommonSkinFile() const { return "xml/common_skin.xml"; }

private:
    std::string previousFolder_;
    std::string previousLanguage_;
    std::string language_;
    std::unique_ptr<Lumo::PakInterface> reader_;
    tovek::tandry::PropertyManagerRegistry properties_;
    tovek::tandry::PropertyManagerRegistry* previousProperties_ = nullptr;
    bool ready_ = false;
};

// The whole file as the game reads it (an archive entry, else a file on disk); false when it
// cannot be opened.
bool ReadGameFile(const std::string& name, std::string& bytes);

}  // namespace harvora::tools
