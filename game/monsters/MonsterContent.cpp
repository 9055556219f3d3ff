/*
 * Turns the two monster JSON files into checked tables. Register gives the catalogue a loader for
 * each type; a loader reads the JSON and runs ParseMode or ParseBases inside Guarded. The parsers
 * throw ContentError at the first bad field, so a half-filled table is never returned. The small
 * readers take `at`, the path of the enclosing object with its final dot (empty at the top level),
 * and put it before the key in messages. Mode registers the loaders itself, so its callers need no
 * earlier Register call.
 */
#include "game/monsters/MonsterContent.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/JsonRead.h"
#include "game/monsters/DataInfoBaseMonsters.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/stage_core/ContentJson.h"
#include "game/stage_core/StageContent.h"

using namespace grooble;
using nlohmann::json;
using namespace grooble::content_json;

namespace {

// The result refers into `obj`, so the JSON document must outlive every use of it.
const json& List(const json& obj, const std::string& key, const std::string& at) {
    const json& v = Field(obj, key, at);
    if (!v.is_array()) throw ContentError(at + key + ": not a list");
    return v;
}
std::string Name(const json& obj, const std::string& key, const std::string& at) {
    std::string s = Text(obj, key, at, true);
    if (s.empty()) throw ContentError(at + key + ": empty");
    return s;
}
// A part type by name ("Eyes") or by number (1); Completed is no part type.
ObjectState Type(const json& obj, const std::string& key, const std::string& at) {
    const json& v = Field(obj, key, at);
    ObjectState t{};
    // "Completed" may be a known name, but it fails the last test, is no integer either, and so
    // reaches the throw.
    if (v.is_string() && EnumFromName(v.get<std::string>(), t) && t != ObjectState::Completed) return t;
    // The range is tested on 64 bits before narrowing to int: 4294967297 is refused here instead
    // of turning into 1.
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 7) return ObjectState(v.get<int>());
    throw ContentError(at + key + ": not a part type (Head, Eyes, Mouth, Body, Acc, Music, Ears or Hair)");
}

PartElementData Element(const json& j, const std::string& at) {
    PartElementData e;
    e.idPart = Type(j, "idPart", at);
    e.partName = Name(j, "partName", at);
    e.iconOn = Text(j, "iconOn", at, false);
    e.iconOff = Text(j, "iconOff", at, false);
    // May be left out, and then the struct's own default stays; when present it must be a real
    // boolean, so 0, "true" or null fails the file.
    if (j.contains("isActiveAds")) {
        if (!j["isActiveAds"].is_boolean()) throw ContentError(at + "isActiveAds: not true or false");
        e.isActiveAds = j["isActiveAds"].get<bool>();
    }
    return e;
}

std::unique_ptr<DataModeMixMonsters> ParseMode(Engine& e, const json& j) {
    auto mode = std::make_unique<DataModeMixMonsters>();
    const json& steps = List(j, "dataParts", "");
    std::set<ObjectState> seen;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Prefixes nest: an empty partName in the first choice of the third step is reported as
        // "dataParts[2].partsDataDecor[0].partName: empty".
        const std::string at = "dataParts[" + std::to_string(i) + "].";
        DataPartCharacter step;
        step.partDataMain = Element(Field(steps[i], "partDataMain", at), at + "partDataMain.");
        // The picker collects choices by type, so a second step of a type would show both.
        if (!seen.insert(step.partDataMain.idPart).second)
            throw ContentError(at + "partDataMain.idPart: a second step of type " + EnumName(step.partDataMain.idPart));
        step.itemPrefab = Name(steps[i], "itemPrefab", at);
        const json& choices = List(steps[i], "partsDataDecor", at);
        for (size_t k = 0; k < choices.size(); ++k)
            step.partsDataDecor.push_back(Element(choices[k], at + "partsDataDecor[" + std::to_string(k) + "]."));
        mode->dataParts.push_back(std::move(step));
    }
    const json& skeletons = Field(j, "partSkeletons", "");
    if (!skeletons.is_object()) throw ContentError("partSkeletons: not an object");
    // Each listed skeleton is loaded, even for a type that no step uses; the loop after this one
    // checks the other direction, that each worn step type has its skeleton.
    for (const auto& [typeName, path] : skeletons.items()) {
        const std::string at = "partSkeletons." + typeName;
        ObjectState t{};
        if (!EnumFromName(typeName, t) || t == ObjectState::Completed || t == ObjectState::Music)
            throw ContentError(at + ": not a part type that is worn");
        if (!path.is_string()) throw ContentError(at + ": not a text");
        std::string error;
        // A failed load comes back as null with the reason in `error`; throwing it on with the
        // type name makes one bad skeleton fail the whole mode.
        auto data = StageContent::LoadSkeleton(e, path.get<std::string>(), error);
        if (!data) throw ContentError(at + ": " + error);
        mode->partSkeletons[t] = std::move(data);
    }
    // A beat is heard and danced, not worn: the Music step has no skeleton of its own.
    for (const DataPartCharacter& step : mode->dataParts)
        if (step.partDataMain.idPart != ObjectState::Music && !mode->partSkeletons.count(step.partDataMain.idPart))
            throw ContentError(std::string("partSkeletons.") + EnumName(step.partDataMain.idPart) + ": missing");
    return mode;
}

std::unique_ptr<DataInfoBaseMonsters> ParseBases(const json& j) {
    auto table = std::make_unique<DataInfoBaseMonsters>();
    const json& list = List(j, "dataAnimInfos", "");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "dataAnimInfos[" + std::to_string(i) + "].";
        DataAnimInfo info;
        info.animName = Name(list[i], "animName", at);
        const json& parts = List(list[i], "dataParts", at);
        for (size_t k = 0; k < parts.size(); ++k) {
            const std::string pat = at + "dataParts[" + std::to_string(k) + "].";
            PartInfo p;
            p.partType = Type(parts[k], "partType", pat);
            p.skinName = Name(parts[k], "skinName", pat);
            // Read with Text and not Name, so the empty check made for skinName does not apply to
            // this field.
            p.animationName = Text(parts[k], "animationName", pat, false);
            info.dataParts.push_back(std::move(p));
        }
        table->dataAnimInfos.push_back(std::move(info));
    }
    return table;
}

}  // namespace

void MonsterContent::Register(Engine& engine) {
    AssetCatalogue& cat = AssetCatalogue::Of(engine);
    // One type stands for both, because the two loaders are registered together below; a loader
    // added here is covered by the same test.
    if (cat.HasLoader<DataModeMixMonsters>()) return;
    StageContent::Register(engine);  // the skeleton loader
    // The loader is kept after this function returns, so it copies this pointer; the engine must
    // outlive the loader. The base-monster loader captures nothing, as its parser loads no further
    // assets.
    Engine* e = &engine;
    cat.RegisterLoader<DataModeMixMonsters>([e](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<DataModeMixMonsters>("monster steps", path, error,
                                            [&] { return ParseMode(*e, ReadJson(c, path, "cannot read file")); });
    });
    cat.RegisterLoader<DataInfoBaseMonsters>([](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<DataInfoBaseMonsters>("base monsters", path, error,
                                             [&] { return ParseBases(ReadJson(c, path, "cannot read file")); });
    });
}

const DataModeMixMonsters* MonsterContent::Mode(Engine& engine) {
    AssetCatalogue& catalogue = AssetCatalogue::Of(engine);
    // Both the group and the file itself must have arrived. Leaving before TryLoad means a builder
    // that asks during streaming starts no load and can simply ask again later.
    if (catalogue.GroupStatus(kGroup).state != ContentState::Ready || catalogue.IsPending(kModePath)) return nullptr;
    Register(engine);
    std::string error;
    return catalogue.TryLoad<DataModeMixMonsters>(kModePath, error);
}
