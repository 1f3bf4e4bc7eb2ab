/*
 * The empty bodies make calls on the base player return without effect.
 */
#include "framework/app/MusicInterface.h"

namespace Lumo {

void MusicInterface::SetVolume(double) {}

void MusicInterface::StopAllSongs() {}

void MusicInterface::Update() {}

}  // namespace Lumo
