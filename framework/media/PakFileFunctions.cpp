/*
 * Sends each file call to the registered archive reader, or to the plain disk functions when there
 * is none. The reader is one atomic pointer shared by the whole process, and it is looked up again
 * on every call, so one file may be opened under a reader and closed without it. The reader is not
 * owned here: it has to stay alive while other threads may still be calling through it.
 */
#include "framework/media/PakFileFunctions.h"

#include <atomic>

#include "framework/media/PakDiskFile.h"

namespace Lumo {

namespace {

// Files opened while no reader is registered are plain disk files.
std::atomic<PakInterfaceBase*> gPakInterface{nullptr};

}  // namespace

// The acquire load pairs with the exchange in RegisterPakInterface: a thread that sees the pointer
// also sees what was written to the reader before it was registered.
PakInterfaceBase* LookupPakInterface() { return gPakInterface.load(std::memory_order_acquire); }

bool RegisterPakInterface(PakInterfaceBase* reader) {
    PakInterfaceBase* expected = nullptr;
    // A failed exchange writes the current reader into expected, so registering the same reader
    // twice still gives true and a second reader gives false.
    return gPakInterface.compare_exchange_strong(expected, reader, std::memory_order_acq_rel) ||
           expected == reader;
}

void UnregisterPakInterface(PakInterfaceBase* reader) {
    PakInterfaceBase* expected = reader;
    // The exchange fails when another reader is registered, so destroying a second reader leaves
    // the first in place.
    gPakInterface.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

PakFilePtr PakFOpen(std::string_view name, std::string_view mode) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FOpen(name, mode);
    return pak_disk::OpenPakFile(name, mode);
}

int PakFClose(PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FClose(file);
    if (!file) return EOF;
    // An archive file closed after its reader is gone has a null FILE here: Close gives EOF, and
    // the PakFile is still freed.
    const int result = pak_disk::Close(file->file);
    delete file;
    return result;
}

void PakFileCloser::operator()(PakFile* file) const { PakFClose(file); }

int PakFSeek(PakFile* file, long offset, int origin) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FSeek(file, offset, origin);
    return file ? pak_disk::Seek(file->file, offset, origin) : -1;
}

long PakFTell(PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FTell(file);
    return file ? pak_disk::Tell(file->file) : -1L;
}

std::size_t PakFRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FRead(buffer, elementSize, count, file);
    return file ? pak_disk::Read(buffer, elementSize, count, file->file) : 0;
}

int PakFGetC(PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FGetC(file);
    return file ? pak_disk::GetC(file->file, file->textMode) : EOF;
}

std::uint16_t PakFGetWC(PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FGetWC(file);
    return file ? pak_disk::GetWC(file->file) : 0xFFFF;
}

int PakUnGetC(int ch, PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->UnGetC(ch, file);
    return file ? pak_disk::UnGetC(ch, file->file) : EOF;
}

char* PakFGetS(char* buffer, int length, PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FGetS(buffer, length, file);
    return file ? pak_disk::GetS(buffer, length, file->file, file->textMode) : nullptr;
}

int PakFEof(PakFile* file) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FEof(file);
    return file ? pak_disk::Eof(file->file) : 1;
}

bool PakFileExists(std::string_view name) {
    if (PakInterfaceBase* reader = LookupPakInterface()) return reader->FileExists(name);
    return pak_disk::Exists(name);
}

}  // namespace Lumo
