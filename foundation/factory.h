#pragma once
// Class factories: each serialisable class has one, known to the whole process under the
// class's stream name ("class tovek::harvora::Vegetation", "struct ..."). Object streams
// create every object they read through the factory named in its record.
//
// A serialisable class declares its stream name, and its .cpp file (the one that holds its
// virtual functions, so the linker keeps it) defines the factory:
//
//     class Vegetation : public io::Object {
//     public:
//         static constexpr const char* stream_name = "class tovek::harvora::Vegetation";
//         void write(io::OStream& out) const override;
//         void read(io::IStream& in) override;
//     };
//
//     // vegetation.cpp
//     const tovek::Factory<Vegetation> vegetation_factory;
//
// Factory<T> does not compile without T::stream_name, and registering it also tells the
// streams which name to write for objects whose dynamic class is T.
//
// Storage handed across this interface is untyped: a void* always points at the most-derived
// object (dynamic_cast<void*> of any of its bases gives it).
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "foundation/exception.h"

namespace tovek {

namespace io {
class Object;
}

class AbstractFactory {
public:
    AbstractFactory() = default;
    // Unregisters the factory (from wherever it sits in the chain of its name).
    virtual ~AbstractFactory();
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;

    // Raw, unconstructed storage for one object of the class, or null.
    virtual void* allocate() = 0;
    // Deletes an object made by this factory; nothing for null.
    virtual void destroy(void* object) = 0;
    // A new default-constructed object.
    virtual void* create_obj() = 0;
    // Copy-constructs the source object into storage from allocate() and returns it.
    virtual void* uninitialized_copy(void* storage, const void* source) = 0;

    // The stream object an object of this factory is, or null when the class is no stream object.
    virtual io::Object* object(void* created) const { (void)created; return nullptr; }
    // For factories that make raw blocks read by object streams: the exact byte size of the
    // storage create_obj() makes, which the stored size of a block must equal. 0: no blocks.
    virtual std::size_t block_size() const { return 0; }
    // Blocks made by factories of one kind may stand for one another in references.
    virtual const void* block_kind() const { return this; }

    // Empty for a factory that is not registered.
    const std::string& class_name() const { return class_name_; }
    const AbstractFactory* next() const { return next_; }

protected:
    // Enters the factory under the name; the newest factory of a name shadows older ones.
    void register_factory(std::string_view class_name);

private:
    std::string class_name_;
    AbstractFactory* next_ = nullptr;
};

// The newest factory of the name, or null. A name not found as given is tried once more with
// its long namespaces shortened ("windows::" to "win::", "graphics::" to "g::",
// "mathematics::" to "math::", "scene_graph::" to "sg::", "direct3d::" to "d3d::").
AbstractFactory* find_factory(std::string_view class_name);
AbstractFactory* find_factory(const char* class_name);

// The exception raised when a class has no factory: "Factory<name> not found".
class FactoryExc : public Exception {
public:
    explicit FactoryExc(std::string_view class_name);
    const char* class_name() const noexcept override { return "class tovek::FactoryExc"; }
    const std::string& factory_name() const { return name_; }

private:
    std::string name_;
};

// Reports the failure, then throws FactoryExc with the name.
[[noreturn]] void throw_factory_exception(const std::string& class_name);
[[noreturn]] void throw_factory_exception(const char* class_name);

// The stream name registered for the class of that type, or null.
const char* registered_stream_name(const std::type_info& type);
void register_stream_name(const std::type_info& type, const char* stream_name);

// The stream name of an object's dynamic class, or null when that class has none registered.
template <class T>
const char* dynamic_stream_name(const T& object) {
    return registered_stream_name(typeid(object));
}

// A class that names itself in object streams.
template <class T>
concept StreamNamed = requires {
    { T::stream_name } -> std::convertible_to<const char*>;
};

// The usual factory of a class: registers under T::stream_name, makes objects with new and
// deletes them through their virtual destructor.
template <StreamNamed T>
class Factory : public AbstractFactory {
public:
    Factory() {
        register_factory(T::stream_name);
        register_stream_name(typeid(T), T::stream_name);
    }

    void* allocate() override { return ::operator new(sizeof(T)); }
    void destroy(void* object) override { delete static_cast<T*>(object); }
    void* create_obj() override { return new T(); }
    void* uninitialized_copy(void* storage, const void* source) override {
        if constexpr (std::is_copy_constructible_v<T>) {
            return new (storage) T(*static_cast<const T*>(source));
        } else {
            (void)storage;
            (void)source;
            throw_factory_exception("t::Factory::uninitialized_copy(): The factory does not support this method.");
        }
    }
    io::Object* object(void* created) const override {
        if constexpr (std::is_base_of_v<io::Object, T>) {
            return static_cast<T*>(created);
        } else {
            (void)created;
            return nullptr;
        }
    }
};

}  // namespace tovek
