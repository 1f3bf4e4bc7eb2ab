#pragma once
// A fresh folder for one test, made under $TMPDIR (else /tmp) and removed with everything in
// it when the object goes. Header-only and independent of the program's own libraries, so
// every test folder can use it:
//
//     test_support::TempFolder temp;
//     std::string file = temp.write("data/a.txt", "bytes");   // makes data/ as needed
//     EXPECT_EQ(temp.read("data/a.txt"), "bytes");
//
// Removal never follows symbolic links and first gives the owner full access to every folder
// inside, so tests may leave read-only folders behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "harvora-test") {
        const char* base = std::getenv("TMPDIR");
        std::string root = (base && *base) ? base : "/tmp";
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        std::string pattern = root + "/" + std::string(prefix) + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) {
            throw std::runtime_error("cannot make a temporary folder from " + pattern + ": " +
                                     std::strerror(errno));
        }
        path_ = buffer.data();
    }

    ~TempFolder() { remove_everything(); }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }

    // Full path of a name inside the folder ("sub/file.txt").
    std::string file(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

    // Writes bytes to a file inside the folder, making its folders first; returns its path.
    std::string write(std::string_view relative, std::string_view bytes) const {
        std::string full = file(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write the test file " + full);
        return full;
    }

    // Makes a folder (and its parents) inside the folder; returns its path.
    std::string make_folder(std::string_view relative) const {
        std::string full = file(relative);
        std::filesystem::create_directories(full);
        return full;
    }

    // Whole content of a file inside the folder (or of any path when it starts with '/').
    std::string read(std::string_view relative) const {
        std::string full = !relative.empty() && relative.front() == '/' ? std::string(relative)
                                                                         : file(relative);
        std::ifstream in(full, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the test file " + full);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(std::string_view relative) const {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(file(relative), error));
    }

private:
    static void open_up(const std::filesystem::path& folder) {
        ::chmod(folder.c_str(), S_IRWXU);
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) open_up(it->path());
        }
    }

    void remove_everything() noexcept {
        try {
            open_up(path_);
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        } catch (...) {
            // A destructor must not throw; a leftover temporary folder is harmless.
        }
    }

    std::string path_;
};

}  // namespace test_support
