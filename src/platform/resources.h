#pragma once
// Templates, sprites and scenes as resources found by path under the content folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace iw {

/// An object description read from content (content/templates/<path>.json): objects, children,
/// components and their fields. Instantiate it with Object::instantiate.
class Template {
public:
    struct Data;
    Template(std::string path, std::shared_ptr<const Data> data);
    ~Template();
    const std::string& path() const { return _path; }
    /// The name of the template's root object.
    const std::string& name() const;
    /// A stable identity number of this template (the same path gives the same number).
    int hashCode() const;
    const Data& data() const { return *_data; }

private:
    std::string _path;
    std::shared_ptr<const Data> _data;
};

/// A picture: RGBA8 pixels made by the project's own recipes (flags, icons).
class Sprite {
public:
    std::string name;
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width × height × 4, row 0 at the top
};

class Resources {
public:
    /// The template at this path ("PlayerShips/Cruiser"); null (logged) when it does not exist or
    /// does not parse. Loaded once and cached.
    static const Template* load(const std::string& path);
    /// The sprite at this path ("Flags/Ocean"); null when absent.
    static const Sprite* loadSprite(const std::string& path);
    /// Every sprite of a folder ("Flags"), sorted by name.
    static std::vector<const Sprite*> loadAllSprites(const std::string& folder);
    /// Forgets cached templates and sprites that nothing references any more.
    static void unloadUnusedAssets();
    /// The content folder (default: the one the program was built with, or IRONWAKE_CONTENT).
    static void setContentRoot(const std::string& dir);
    static const std::string& contentRoot();
    /// Registers a sprite made in code under a path (the recipe loaders use it).
    static void addSprite(std::unique_ptr<Sprite> sprite);
};

} // namespace iw
