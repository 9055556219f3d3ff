#include "game/ui/CameraGamePlay.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

using namespace grooble;

void CameraGamePlay::OnResetCamera(CameraType type) {
    if (type != CameraType::ModeMixMonsters) return;
    Camera* cam = cameraMain.Get();
    if (!cam) return;
    cam->transform().SetPosition({0, 4, -10});
    cam->orthographicSize = 13;
}

void CameraGamePlay::OnZoomCamera(float orthographicSize, Vec3 position, float durationTime) {
    DOMove(gameObject(), position, durationTime);
    StartCoroutine(ZoomSize(orthographicSize, durationTime));
}

Routine CameraGamePlay::ZoomSize(float target, float durationTime) {
    Ref<Camera> camRef = cameraMain;
    if (!camRef) co_return;
    float step = target - camRef->orthographicSize;
    // A step of zero (or less) would never pass the target: end at once.
    if (step <= 0) co_return;
    if (durationTime <= 0) {
        camRef->orthographicSize = target;
        co_return;
    }
    while (camRef && camRef->orthographicSize <= target) {
        float dt = engine().time().deltaTime;
        camRef->orthographicSize += step * dt / durationTime;
        // A tenth of the frame time: resumes at the next frame.
        co_await WaitForSeconds(dt / 10);
    }
}
