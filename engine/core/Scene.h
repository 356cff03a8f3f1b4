#pragma once
// Scenes: the loaded scenes of the world and the value handle game code passes around.

#include <string>
#include <vector>

namespace engine {

class Transform;

// A loaded scene as the world keeps it. The special scene "DontDestroyOnLoad" holds
// the objects that survive single loads.
struct SceneData {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool isLoaded = true;
    std::vector<Transform*> roots;  // root objects in sibling order
};

// What SceneManager hands out: a copy of a scene's identity.
struct Scene {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

}  // namespace engine
