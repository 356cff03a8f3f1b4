/*
 * Builds a set of named sprites from a JSON sheet and hands out copies of them. Parse loads the
 * one texture first, then checks each entry, cuts its sprite with Sprite::Create and stores it
 * through Add. Add keeps two members in step: the list holds the sheet's order, and the map leads
 * from a name to a position in that list. Parse reports bad content as std::runtime_error, with
 * the entry's index where one is at fault.
 */
#include "engine/graphics/SpriteAtlas.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/JsonReader.h"

namespace engine {

namespace {
using Json = nlohmann::json;

// [a, b, ...] or {"x": .., "y": ..} style objects, as the scene files write them.
std::vector<float> Floats(const Json& j, std::initializer_list<const char*> names, const std::string& what) {
    // The result follows the order of `names` in both forms: for x and y, [1, 2] and {"y": 2, "x":
    // 1} both give 1, 2. An array must have exactly that many numbers, while further keys of an
    // object are ignored.
    std::vector<float> out;
    if (j.is_array()) {
        if (j.size() != names.size())
            throw std::runtime_error(what + " needs " + std::to_string(names.size()) + " numbers");
        for (auto& v : j) {
            if (!v.is_number()) throw std::runtime_error(what + " needs numbers");
            out.push_back(v.get<float>());
        }
        return out;
    }
    if (j.is_object()) {
        for (const char* n : names) {
            auto it = j.find(n);
            if (it == j.end() || !it->is_number())
                throw std::runtime_error(what + " needs a number \"" + n + "\"");
            out.push_back(it->get<float>());
        }
        return out;
    }
    throw std::runtime_error(what + " must be an array or an object");
}
}  // namespace

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& spriteName) const {
    auto it = byName_.find(spriteName);
    if (it == byName_.end()) return nullptr;
    // The clone shares the texture but has its own name, so renaming it leaves the stored sprite
    // and its map entry alone.
    auto copy = sprites_[it->second]->Clone();
    copy->name = spriteName + "(Clone)";
    return copy;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
    std::vector<std::shared_ptr<Sprite>> out;
    for (auto& s : sprites_) {
        auto copy = s->Clone();
        copy->name = s->name + "(Clone)";
        out.push_back(std::move(copy));
    }
    return out;
}

bool SpriteAtlas::CanBindTo(const Sprite* sprite) const {
    if (!sprite) return false;
    // Compares texture and rect rather than sprite pointers, because the getters return copies
    // that would never be equal by address. Name, pivot and border play no part.
    for (auto& s : sprites_)
        if (s->texture() == sprite->texture() && s->rect() == sprite->rect()) return true;
    return false;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) throw std::invalid_argument("SpriteAtlas.Add: no sprite");
    if (byName_.count(sprite->name))
        throw std::invalid_argument("SpriteAtlas: two sprites are called '" + sprite->name + "'");
    // The size before the push is the index the new sprite will have. The name has to be read
    // here, before the pointer is moved into the list.
    byName_[sprite->name] = sprites_.size();
    sprites_.push_back(std::move(sprite));
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(
    const std::string& text, const std::string& ownPath,
    const std::function<std::shared_ptr<Texture2D>(const std::string&)>& loadTexture) {
    Json j;
    try {
        j = JsonReader::Parse(text, ownPath);
    } catch (const JsonReadError& e) {
        throw std::runtime_error(std::string("not readable JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::runtime_error("a sprite sheet is a JSON object");
    // A sheet without "texture" uses its own resource path, so a picture and its sheet can share
    // one path.
    std::string texPath = ownPath;
    if (auto it = j.find("texture"); it != j.end()) {
        if (!it->is_string()) throw std::runtime_error("\"texture\" must be a resource path");
        texPath = it->get<std::string>();
    }
    // Needed before any entry is read, since Sprite::Create checks each rect against the texture's
    // size.
    auto texture = loadTexture(texPath);
    if (!texture) throw std::runtime_error("no texture '" + texPath + "'");
    float ppu = 100;
    if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
        if (!it->is_number() || it->get<float>() <= 0)
            throw std::runtime_error("\"pixelsPerUnit\" must be a positive number");
        ppu = it->get<float>();
    }
    auto sprites = j.find("sprites");
    if (sprites == j.end() || !sprites->is_array()) throw std::runtime_error("\"sprites\" must be an array");
    auto atlas = std::make_shared<SpriteAtlas>();
    for (size_t i = 0; i < sprites->size(); ++i) {
        const Json& s = (*sprites)[i];
        std::string where = "sprites[" + std::to_string(i) + "]";
        if (!s.is_object()) throw std::runtime_error(where + " must be an object");
        auto nameIt = s.find("name");
        if (nameIt == s.end() || !nameIt->is_string()) throw std::runtime_error(where + " needs a \"name\"");
        // Has to come before s["rect"]: on a const Json, operator[] must not be given a missing
        // key.
        if (!s.contains("rect")) throw std::runtime_error(where + " needs a \"rect\"");
        auto r = Floats(s["rect"], {"x", "y", "width", "height"}, where + ".rect");
        Vector2 pivot{0.5f, 0.5f};
        if (s.contains("pivot")) {
            auto p = Floats(s["pivot"], {"x", "y"}, where + ".pivot");
            pivot = {p[0], p[1]};
        }
        Vector4 border{};
        if (s.contains("border")) {
            // The object form names the border's sides x, y, z and w, which stand for left,
            // bottom, right and top.
            auto b = Floats(s["border"], {"x", "y", "z", "w"}, where + ".border");
            border = {b[0], b[1], b[2], b[3]};
        }
        std::shared_ptr<Sprite> sprite;
        try {
            sprite = Sprite::Create(texture, {r[0], r[1], r[2], r[3]}, pivot, ppu, border);
        } catch (const std::invalid_argument& e) {
            // Puts the entry in front of the message, so a bad third rect reads "sprites[2]:
            // Sprite.Create: rect ...".
            throw std::runtime_error(where + ": " + e.what());
        }
        // Create named the sprite after the texture. The sheet's name must be set before Add,
        // which indexes by it and refuses duplicates.
        sprite->name = nameIt->get<std::string>();
        try {
            atlas->Add(std::move(sprite));
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error(where + ": " + e.what());
        }
    }
    return atlas;
}

}  // namespace engine
