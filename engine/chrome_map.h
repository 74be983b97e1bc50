// The chrome look of the players' car bodies, the menu car and the logo
// intros: vertex normals weighted by corner angle, and texture coordinates
// that follow the view, so the body's second map, the chrome picture, slides
// over it as the camera moves.
#pragma once
#include "engine/math3d.h"

class MeshObject;
class SceneNode;

// Every vertex normal := the unit sum of its polygons' face normals, each
// weighted by the corner's angle in radians (the cosine clamped to -1..1, so
// a degenerate corner adds 0 or pi and never a NaN). Corners with a missing
// vertex are passed over.
void ComputeSmoothNormals(MeshObject* mesh);

// The reflection coordinates of every vertex of mesh drawn with the local
// matrix `local` at `position`, seen by viewer (its local matrix and
// position): stored as each vertex's own pair (zeroed[0], zeroed[1]) and
// copied, v + vOffset, into texture-coordinate set `set` (0 or 1) of every
// polygon corner whose vertex is one of the mesh's own. A normal facing the
// viewer straight on gives (0.5, 0.5).
void ComputeChromeMapping(const Matrix4& local, const Vec3& position, MeshObject* mesh, const SceneNode* viewer,
                          int set, float vOffset);
