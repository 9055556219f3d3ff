// The game camera's framing in the monster mixer: back to the mode's starting frame, and a
// zoom-out with a move when the body part becomes active. One per scene, reached through
// SceneSingleton. Owned by its GameObject (meant to be the camera's); main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Camera.h"

enum class CameraType { ModeMixMusic = 0, ModeMixMonsters = 1 };

class CameraGamePlay : public grooble::Component {
public:
    grooble::Ref<grooble::Camera> cameraMain;

    void OnResetCamera(CameraType type);
    // Moves to `position` and grows the size to `orthographicSize` over durationTime seconds.
    void OnZoomCamera(float orthographicSize, grooble::Vec3 position, float durationTime);

private:
    grooble::Routine ZoomSize(float orthographicSize, float durationTime);
};
