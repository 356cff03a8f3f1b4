#pragma once
// The component of the first scene: starts the SDK when it is created, shows the
// publication number of the online configuration, and loads the next scene behind a
// short progress bar that fills in steps of 0.03 a frame and stays full for half a
// second of real time.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace VeskoSDK {

class Splash : public engine::Behaviour {
    VESKO_TYPE(Splash, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Splash>& t);

    // The progress bar: a filled image whose fill runs from empty to full.
    engine::Ref<engine::Image> loadingImage;
    // Shown on the scene; never written.
    engine::Ref<engine::Text> loadingText;
    // Set when the bar has been filled.
    bool LoadingAccomplish = false;
    // Shows the publication number of the online game configuration.
    engine::Ref<engine::Text> messageText;

    void Awake() override;
    void Start() override;

    // Starts the SDK on the Android platform.
    void InitializeSDK();
    // For scene controls: loads the scene with that build index behind the bar.
    void LoadScene(int sceneIndex);
    // The bar routine: fills the bar while the scene loads with its activation held
    // back, waits half a second of real time once the bar is full, then lets the scene in.
    engine::Routine LoadSceneAsync(int sceneIndex);

private:
    float Fill() const;
    void SetFill(float value);

    float fill_ = 0;  // the bar's value when no image is set
};

}  // namespace VeskoSDK
