// The class names ".a3d" files store: spelled out here once more, so a change to the table is
// seen, and each made by its registered factory as an object of its class. The instances held
// only by value are never made by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "foundation/factory.h"
#include "tandry/a3d/a3d_classes.h"
#include "tandry/a3d/interpolators.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/mesh_morph.h"
#include "tandry/a3d/texture_controllers.h"
#include "tandry/a3d/transformation_controller.h"

namespace {

namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;

// One row of the table below: the name the class carries in its static member beside the spelling
// the test expects. The type is held by reference, which is sound because type_info objects live
// until the program ends.
struct NamedClass {
    const char* stream_name;  // the class's own
    const char* spelled;      // the file format's
    const std::type_info& type;
};

// Takes both the name and the type from T, so a row cannot pair one class's name with another
// class's type.
template <class T>
NamedClass named(const char* spelled) {
    return NamedClass{T::stream_name, spelled, typeid(T)};
}

TEST(A3dStreamNames, EveryClassMadeByNameHasItsSpellingAndItsFactory) {
    // Comes before the factory lookups, so that they do not depend on another test having run
    // first.
    a3d::require_a3d_classes();
    const NamedClass classes[] = {
        named<g::LinearFloatKeys>("class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<float> >"),
        named<g::LinearVectorKeys>(
            "class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<struct tovek::math::Vector3<float> > >"),
        named<g::LinearRotationKeys>(
            "class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<struct tovek::math::Quaternion<float> > >"),
        named<g::DiscreteVectorKeys>(
            "class tovek::g::DiscreteInterpolator<struct tovek::g::DiscreteKey<struct tovek::math::Vector3<float> > >"),
        named<g::DiscreteRotationKeys>("class tovek::g::DiscreteInterpolator<struct tovek::g::DiscreteKey<struct "
                                       "tovek::math::Quaternion<float> > >"),
        named<a3d::AlphaController>("class tovek::g::MethodLinearController<class tovek::tandry::a3d::Material,float,"
                                    "&tovek::tandry::a3d::Material::set_alpha>"),
        named<a3d::MorphTimeController>("class tovek::g::MethodLinearController<class tovek::tandry::a3d::MeshMorph,"
                                        "float,&tovek::tandry::a3d::MeshMorph::set_morph_time>"),
        named<a3d::TextureAnimationController>("class tovek::tandry::a3d::TextureAnimationController"),
        named<a3d::TextureTransformationController>("class tovek::tandry::a3d::TextureTransformationController"),
        named<a3d::DiscreteTextureTransformationController>(
            "class tovek::tandry::a3d::DiscreteTextureTransformationController"),
        named<a3d::TextureSequence>("class tovek::tandry::a3d::TextureSequence"),
        named<a3d::TextureSwitcher>("class tovek::tandry::a3d::TextureSwitcher"),
        named<a3d::Material>("class tovek::tandry::a3d::Material"),
        named<a3d::MeshMorph>("class tovek::tandry::a3d::MeshMorph"),
    };
    // Goes round the whole circle for each row: class to name, name to factory, factory to object,
    // and the object's type back to the name.
    for (const NamedClass& c : classes) {
        SCOPED_TRACE(c.spelled);
        // Has to stop the test here, since building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(c.stream_name, nullptr);
        EXPECT_EQ(std::string(c.stream_name), c.spelled);
        tovek::AbstractFactory* factory = tovek::find_factory(c.spelled);
        ASSERT_NE(factory, nullptr);
        // create_obj() gives an untyped pointer that must not be cast directly; the factory turns
        // it into an io::Object, and destroy() below takes the untyped pointer again, not the
        // object.
        void* made = factory->create_obj();
        tovek::io::Object* object = factory->object(made);
        ASSERT_NE(object, nullptr);
        // typeid of the dereferenced pointer gives the class actually made, not io::Object.
        EXPECT_TRUE(typeid(*object) == c.type);
        EXPECT_STREQ(tovek::registered_stream_name(typeid(*object)), c.spelled);
        factory->destroy(made);
    }
}

// Asks in three ways: key classes by their static member, controllers by their type, and the int
// keys also by the spelling they would have if they followed the pattern of the float keys.
TEST(A3dStreamNames, InstancesHeldByValueHaveNoName) {
    EXPECT_EQ(g::LinearIntKeys::stream_name, nullptr);
    EXPECT_EQ(g::DiscreteIntKeys::stream_name, nullptr);
    EXPECT_EQ(g::DiscreteFloatKeys::stream_name, nullptr);
    EXPECT_EQ(tovek::registered_stream_name(typeid(g::TransformationController)), nullptr);
    EXPECT_EQ(tovek::registered_stream_name(typeid(g::DiscreteTransformationController)), nullptr);
    EXPECT_EQ(tovek::find_factory("class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<int> >"), nullptr);
}

}  // namespace
