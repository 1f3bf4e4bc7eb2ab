/*
 * Holds one factory object for each class that mesh animation files name: controllers, texture
 * sequences, key sets, the material and the morph. They are constants at namespace scope, so they
 * are constructed at program start without a call from anyone.
 */
#include "tandry/a3d/a3d_classes.h"

#include "foundation/factory.h"
#include "tandry/a3d/interpolators.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/mesh_morph.h"
#include "tandry/a3d/texture_animation.h"
#include "tandry/a3d/texture_controllers.h"

namespace tovek::tandry::a3d {

namespace {

const Factory<AlphaController> alpha_controller_factory;
const Factory<MorphTimeController> morph_time_controller_factory;
const Factory<TextureAnimationController> texture_animation_controller_factory;
const Factory<TextureTransformationController> texture_transformation_controller_factory;
const Factory<DiscreteTextureTransformationController> discrete_texture_transformation_controller_factory;
const Factory<TextureSequence> texture_sequence_factory;
const Factory<TextureSwitcher> texture_switcher_factory;
const Factory<g::LinearFloatKeys> linear_float_keys_factory;
const Factory<g::LinearVectorKeys> linear_vector_keys_factory;
const Factory<g::LinearRotationKeys> linear_rotation_keys_factory;
const Factory<g::DiscreteVectorKeys> discrete_vector_keys_factory;
const Factory<g::DiscreteRotationKeys> discrete_rotation_keys_factory;
const Factory<Material> material_factory;
const Factory<MeshMorph> mesh_morph_factory;

}  // namespace

// Empty because the reference alone matters: a linker that takes objects from a static library
// brings in this one, factories included, to resolve the call.
void require_a3d_classes() {}

}  // namespace tovek::tandry::a3d
