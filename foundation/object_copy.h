#pragma once
// Copying stream objects together with the objects they point at. While one copy is under way
// a copy registry maps every source object to the copy made of it, so an object that refers
// to another one being copied in the same copy (a controller to the object it controls) can
// refer to that copy instead of the original.
//
//     CopyScope scope;                                  // the current registry, or a new one
//     scope.registry().add(&source_owner, this);        // a copy made by hand
//     io::Object* copy = copy_object(*controller);      // by class name through its factory
//     ...
//     io::Object* mine = find_copy(target);             // the copy of target, or null
//
// There is one current registry for the process (none by default); the main thread copies.
#include <unordered_map>

namespace tovek {

namespace io {
class Object;
}

class CopyRegistry {
public:
    // Remembers the copy of the source; a later copy of the same source replaces it.
    void add(const io::Object* source, io::Object* copy);
    void remove(const io::Object* source);
    // The copy made of the source, or null.
    io::Object* find(const io::Object* source) const;

private:
    // By address: only looked up, never walked.
    std::unordered_map<const void*, io::Object*> copies_;
};

// The registry of the copy under way, or null.
CopyRegistry* current_copy_registry();

// Makes the current registry available for its life: a temporary registry becomes current
// when none is, and stops being current when the scope ends.
class CopyScope {
public:
    CopyScope();
    ~CopyScope();
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

    CopyRegistry& registry() { return *registry_; }

private:
    CopyRegistry own_;
    CopyRegistry* registry_;
    bool owns_;
};

// A new copy of the object, made through the factory registered for its dynamic class: the
// storage is allocated, the pair entered in the current registry (a temporary one when none
// is current), then the copy constructed. The caller owns the copy. A class without a factory
// raises the factory exception (factory.h).
io::Object* copy_object(const io::Object& source);

// The copy made of the object within the current copy, or null (also without a copy under way).
io::Object* find_copy(const io::Object* source);

}  // namespace tovek
