#pragma once
// The class names that ".a3d" files store in their factory records: part of the file format,
// so they are spelled once, here. Every name is "class " or "struct " and the qualified name;
// template arguments are spelled the same way, separated by "," alone, with "> >" between
// closing brackets, and a member function argument as "&" and its qualified name.
//
// Only these classes are made by name while a file is read (a3d_classes.cpp registers their
// factories). The other instances of the templates are held by value and have no name.
#include "foundation/math_types.h"

namespace tovek::tandry::a3d::stream_names {

inline constexpr const char* linear_float_keys = "class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<float> >";
inline constexpr const char* linear_vector_keys =
    "class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<struct tovek::math::Vector3<float> > >";
inline constexpr const char* linear_rotation_keys =
    "class tovek::g::LinearInterpolator<struct tovek::g::LinearKey<struct tovek::math::Quaternion<float> > >";
inline constexpr const char* discrete_vector_keys =
    "class tovek::g::DiscreteInterpolator<struct tovek::g::DiscreteKey<struct tovek::math::Vector3<float> > >";
inline constexpr const char* discrete_rotation_keys =
    "class tovek::g::DiscreteInterpolator<struct tovek::g::DiscreteKey<struct tovek::math::Quaternion<float> > >";

inline constexpr const char* alpha_controller =
    "class tovek::g::MethodLinearController<class tovek::tandry::a3d::Material,float,"
    "&tovek::tandry::a3d::Material::set_alpha>";
inline constexpr const char* morph_time_controller =
    "class tovek::g::MethodLinearController<class tovek::tandry::a3d::MeshMorph,float,"
    "&tovek::tandry::a3d::MeshMorph::set_morph_time>";

inline constexpr const char* texture_animation_controller = "class tovek::tandry::a3d::TextureAnimationController";
inline constexpr const char* texture_transformation_controller =
    "class tovek::tandry::a3d::TextureTransformationController";
inline constexpr const char* discrete_texture_transformation_controller =
    "class tovek::tandry::a3d::DiscreteTextureTransformationController";
inline constexpr const char* texture_sequence = "class tovek::tandry::a3d::TextureSequence";
inline constexpr const char* texture_switcher = "class tovek::tandry::a3d::TextureSwitcher";

inline constexpr const char* material = "class tovek::tandry::a3d::Material";
inline constexpr const char* mesh_morph = "class tovek::tandry::a3d::MeshMorph";

// The names of the interpolators by value type; null for the instances made by value only.
template <class T>
inline constexpr const char* linear_keys = nullptr;
template <>
inline constexpr const char* linear_keys<float> = linear_float_keys;
template <>
inline constexpr const char* linear_keys<math::Vector3<float>> = linear_vector_keys;
template <>
inline constexpr const char* linear_keys<math::Quaternion<float>> = linear_rotation_keys;

template <class T>
inline constexpr const char* discrete_keys = nullptr;
template <>
inline constexpr const char* discrete_keys<math::Vector3<float>> = discrete_vector_keys;
template <>
inline constexpr const char* discrete_keys<math::Quaternion<float>> = discrete_rotation_keys;

}  // namespace tovek::tandry::a3d::stream_names
