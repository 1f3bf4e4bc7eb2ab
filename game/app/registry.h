#pragma once
// The classes a saved game writes through polymorphic references, under the keys that make them
// part of the file format. Each class's factory lives beside its virtual functions; this list
// names them all (and so keeps them linked into every program that links the game).
//
//     for (const SavedClass& saved : saved_classes())
//         if (!saved.factory) log << saved.key << " is not part of this build";
#include <vector>

namespace tovek {
class AbstractFactory;
}

namespace tovek::harvora {

struct SavedClass {
    const char* key;
    // Null for a class this build does not have yet.
    const AbstractFactory* factory;
};

// The saved classes in registration order.
std::vector<SavedClass> saved_classes();

}  // namespace tovek::harvora
