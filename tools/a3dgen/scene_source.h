#pragma once
// The source of a mesh animation (content/a3d/<name>.a3d.txt): one record a line, fields split
// at blanks, '#' comment lines. Places are screen pixels (x to the right, y down); the file
// stores y upwards, and a node's depth decides the drawing order (smaller first).
//
//     node sky box=0,0,800,600 depth=0 texture=sky.png
//     node sails box=480,220,160,160 depth=5 frames=sails_0.png,sails_1.png
//     node glow box=... depth=... texture=... mode=additive alpha=0.5 uv=0,1,0,1 indices=0,1,2
//     move    sun keys=0:640,130;10:650,115          linear position keys (screen x,y)
//     rotate  sun keys=0:0;20:360                    linear rotation keys about z (degrees)
//     alpha   sun keys=0:0.8;3:1                     the material's alpha (a method controller)
//     morph   grass lean=12,-6 keys=0:0;2:1;4:0      two frames: the quad, and the quad with its
//                                                    top edge moved; keys set the morph time
//     texture clouds channel=u_offset keys=0:0;60:1  texture transformation keys (linear), or
//             kind=discrete for keys that step; channels u_offset v_offset u_scale v_scale rotation
//     sequence sails fps=8                           the node's frames in turn
//     switch  stars end=3 keys=0:0;1:2               the frame of each key until the next
//     offset  moon keys=0:0,0;2:0,-4                 discrete position keys of the offset
//                                                    transformation (screen pixels)
//
// A box is left,top,width,height; a node is a quad of the box (uv: u0,u1,v0,v1 of the texture;
// indices: its triangles over the quad's corners top left, top right, bottom left, bottom
// right). Keys are time:value, split by ';'; every controller takes its time range from its
// keys, with mode=loop (the default), clamp or pingpong. Records after a node name it; a name
// is given once. Every fault is a TableError at its line, and so is data the mesh-animation
// library would refuse to draw (an index outside its vertices, ...).
#include <memory>
#include <string>

#include "tandry/a3d/animation.h"

namespace harvora::tools {

std::unique_ptr<tovek::tandry::a3d::Animation> ParseScene(const std::string& file, const std::string& text);
std::unique_ptr<tovek::tandry::a3d::Animation> ReadScene(const std::string& path);

}  // namespace harvora::tools
