#pragma once
// The TouTiao host's launch source and side-bar scenes. Outside a TouTiao build there is
// no launch source, and the scene operations are not supported.

#include <functional>
#include <string>

namespace VeskoSDK {

class TTUtil {
public:
    static TTUtil& instance();

    std::string GetLaunchFrom();
    std::string GetLocation();
    // Launched from the home page / the side-bar card.
    bool IsLaunchFrom();
    bool IsSidebarCard();
    // Log that they are not supported; no callback runs.
    void CheckScene(std::function<void(bool)> success, std::function<void(int, const std::string&)> fail,
                    std::function<void()> complete);
    void NavigateToScene(std::function<void()> success, std::function<void(int, const std::string&)> fail,
                         std::function<void()> complete);
};

}  // namespace VeskoSDK
