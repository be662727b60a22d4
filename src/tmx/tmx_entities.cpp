// The TMX reader's entities: the point objects of the "Entities" object
// layer, their fields kept in custom properties.
#include <cmath>
#include <iterator>

#include "tmx/tmx_common.h"
#include "tmx/tmx_reader.h"

namespace tmx_reader {

// A map without the object layer is accepted and gets no entities. On a refusal partway through,
// the entities read so far remain in m.
bool TmxReader::ReadEntities(Map& m) {
    if (!entities) return true;
    const auto objects = entities.children("object");
    // Counting ahead lets an oversized file be refused before memory is reserved or an object is
    // parsed.
    const int64_t count = std::distance(objects.begin(), objects.end());
    if (count > Map::kMaxEntities)
        return Refuse("\"Entities\" holds " + std::to_string(count) + " objects; a map holds at most " +
                      std::to_string(Map::kMaxEntities) + " entities");
    m.entities.reserve(static_cast<size_t>(count));
    int n = 0;
    for (pugi::xml_node o : objects) {
        Entity e;
        if (!ReadEntity(o, ++n, e)) return false;
        m.entities.push_back(e);
    }
    return true;
}

// Fills e from one object; n counts from 1 and serves the messages. The property names here must
// match those AddEntity writes.
bool TmxReader::ReadEntity(pugi::xml_node o, int n, Entity& e) {
    const std::string where =
        "object " + std::to_string(n) + " (" + Quote(o.attribute("name").value()) + ") of \"Entities\"";
    // A missing coordinate counts as 0. The range is tested on the rounded value, so 2147483647.4
    // passes and 2147483647.5 is refused.
    double x = 0, y = 0;
    if (!ParseNumber(o.attribute("x").as_string("0"), x) || !ParseNumber(o.attribute("y").as_string("0"), y) ||
        std::round(x) < INT32_MIN || std::round(x) > INT32_MAX || std::round(y) < INT32_MIN ||
        std::round(y) > INT32_MAX)
        return Refuse(where + " has an invalid position");
    // llround takes halves away from zero just as round does, so the number stored is the one
    // tested: -2.5 gives -3.
    e.x = static_cast<int32_t>(std::llround(x));
    e.y = static_cast<int32_t>(std::llround(y));
    std::string name, problem;
    if (!Utf8ToLatin1(o.attribute("name").value(), FixedString::kMaxLength, name, problem))
        return Refuse(where + ": its name " + problem);
    e.name = name.c_str();
    pugi::xml_node p = o.child("properties");
    struct NumberField {
        const char* name;
        int64_t lo, hi;
        int32_t* i32;
        uint8_t* u8;
    };
    // Each row points into e through exactly one of its two pointers; the loop tells the field's
    // width by which one is set.
    const NumberField numbers[] = {
        {"extra", INT32_MIN, INT32_MAX, &e.extra, nullptr},
        {"speed", INT32_MIN, INT32_MAX, &e.speed, nullptr},
        {"obstructedByMap", 0, 255, nullptr, &e.obstructedByMap},
        {"obstructedByEntities", 0, 255, nullptr, &e.obstructedByEntities},
        {"obstructsEntities", 0, 255, nullptr, &e.obstructsEntities},
        {"adjacentActivation", 0, 255, nullptr, &e.adjacentActivation},
        {"movement", INT32_MIN, INT32_MAX, &e.movement, nullptr},
        {"steps", INT32_MIN, INT32_MAX, &e.steps, nullptr},
        {"delay", INT32_MIN, INT32_MAX, &e.delay, nullptr},
        {"x1", INT32_MIN, INT32_MAX, &e.x1, nullptr},
        {"y1", INT32_MIN, INT32_MAX, &e.y1, nullptr},
        {"x2", INT32_MIN, INT32_MAX, &e.x2, nullptr},
        {"y2", INT32_MIN, INT32_MAX, &e.y2, nullptr},
        {"chaseDistance", INT32_MIN, INT32_MAX, &e.chaseDistance, nullptr},
    };
    for (const NumberField& f : numbers) {
        // v starts as the field's present value, so a property that leaves v alone leaves the
        // field as it was.
        int64_t v = f.i32 ? *f.i32 : *f.u8;
        if (!PropertyNumber(p, f.name, where, f.lo, f.hi, v, why)) return false;
        // The row's bounds match the field's type, so a value within them survives the narrowing.
        if (f.i32) *f.i32 = static_cast<int32_t>(v);
        else *f.u8 = static_cast<uint8_t>(v);
    }
    const std::pair<const char*, FixedString*> texts[] = {
        {"sprite", &e.sprite},         {"activationScript", &e.activationScript},
        {"movementScript", &e.movementScript}, {"wanderZone", &e.wanderZone},
        {"chaseTarget", &e.chaseTarget},
    };
    for (const auto& t : texts)
        if (!PropertyText(p, t.first, where, *t.second, why)) return false;
    return true;
}

}  // namespace tmx_reader
