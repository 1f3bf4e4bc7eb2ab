#include "foundation/object_copy.h"

#include <new>
#include <typeinfo>

#include "foundation/factory.h"
#include "foundation/object_stream.h"

namespace tovek {

namespace {

CopyRegistry* current_registry = nullptr;

// Objects are known by the address of their whole object, whichever base points at them.
const void* identity(const io::Object* object) { return object ? dynamic_cast<const void*>(object) : nullptr; }

}  // namespace

void CopyRegistry::add(const io::Object* source, io::Object* copy) { copies_[identity(source)] = copy; }

void CopyRegistry::remove(const io::Object* source) { copies_.erase(identity(source)); }

io::Object* CopyRegistry::find(const io::Object* source) const {
    const auto found = copies_.find(identity(source));
    return found == copies_.end() ? nullptr : found->second;
}

CopyRegistry* current_copy_registry() { return current_registry; }

CopyScope::CopyScope() : registry_(current_registry ? current_registry : &own_), owns_(!current_registry) {
    if (owns_) current_registry = &own_;
}

CopyScope::~CopyScope() {
    if (owns_) current_registry = nullptr;
}

io::Object* copy_object(const io::Object& source) {
    const char* name = registered_stream_name(typeid(source));
    AbstractFactory* factory = name ? find_factory(name) : nullptr;
    if (!factory) throw_factory_exception(name ? name : typeid(source).name());
    CopyScope scope;
    void* storage = factory->allocate();
    // The copy is known before it is built, so objects that point back at the source while
    // they are copied find it.
    io::Object* copy = factory->object(storage);
    scope.registry().add(&source, copy);
    try {
        factory->uninitialized_copy(storage, dynamic_cast<const void*>(&source));
    } catch (...) {
        scope.registry().remove(&source);
        ::operator delete(storage);
        throw;
    }
    return copy;
}

io::Object* find_copy(const io::Object* source) {
    return current_registry && source ? current_registry->find(source) : nullptr;
}

}  // namespace tovek
