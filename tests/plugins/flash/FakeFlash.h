// The fake Flash plug-in's state and its player-movie part.
#pragma once

#include "../kit/FakePlayerKit.h"
#include "../../support/FlashPicture.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace FakeFlash {

constexpr int32_t kQualityProperty = 19;

// What the player movie knows of its FLV file.
struct Video {
    bool open = false;
    std::string path;   // as resolved against the movie's URL
    std::string status = "none";
    double duration = 0;
    double width = 0;
    double height = 0;
};

struct PlayerMovie {
    bool active = false;     // the loaded movie is the player movie
    std::string movieURL;    // the URL of the stream that brought it
    Video video;
    bool playing = false;
    double currentTime = 0;
    double seekTime = 0;
    bool autoRepeat = false;
    bool sizesReady = false;
    double stepPerNullEvent = 0.02;
    // How the computed variables are answered: "double", or "string" (their text).
    std::string answerForm = "double";
};

struct State {
    bool playing = true;
    int32_t totalFrames = 10;
    int32_t frame = 0;
    std::array<int32_t, 3> pan{};
    int32_t zoomPercent = 0;
    std::optional<std::array<int32_t, 4>> zoomRect; // left, top, right, bottom
    // The loaded movie's frame rectangle; the picture's default frame before one is read.
    std::optional<flashpicture::TwipsRect> movieFrame;
    std::string quality;
    std::map<int32_t, std::string> properties;
    std::map<std::string, kit::Value> variables;
    PlayerMovie movie;
};

void playerMovieDidCreate(kit::Instance& instance);
void playerMovieStreamDone(kit::Instance& instance, const std::string& url, const std::string& bytes);
void playerMovieHandleEvent(kit::Instance& instance, const EventRecord* event);
void playerMovieDidSetVariable(kit::Instance& instance, const std::string& name, const kit::Value& value);
// The player movie's answer for a variable it computes; nullopt for the others.
std::optional<kit::Value> playerMovieVariable(kit::Instance& instance, const std::string& name);
// The frame rectangle at the start of the bytes after a movie's 8-byte header; nullopt if short.
std::optional<flashpicture::TwipsRect> frameOf(const std::string& afterHeader);
// The drawing model of the attribute drawing-model=N, asked for during NPP_New.
void drawingDidCreate(kit::Instance& instance);
// The picture over the instance's window, in the drawing model the host agreed to.
void drawPicture(kit::Instance& instance);
std::optional<int> playerMovieControl(const std::vector<std::string>& words);

} // namespace FakeFlash
