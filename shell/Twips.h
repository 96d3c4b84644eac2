#pragma once
// Form sizes are given in twips; the screen takes 15 of them per pixel.
namespace transport {
constexpr int Px(int twips) { return twips / 15; }
constexpr int Twips(int px) { return px * 15; }
}  // namespace transport
