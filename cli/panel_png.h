#pragma once

// What the panel shows of the controller in software, as the PNG that
// decode --commands and decode --capture write, and the names of the
// frames of --frames.

#include "cli/options/options.h"
#include "controller/software_controller.h"

#include <cstdint>
#include <string>
#include <vector>

/// The PNG, or the text of why it cannot be made (then `png` is empty).
struct panel_png {
    std::vector<std::uint8_t> png;
    std::string failure;
};

/// What the panel shows, cut to `opts`'s --panel and scaled by its
/// --preview-scale; the notes of the screen go to `notes` when given.
panel_png png_of_panel(const software_controller& controller, const decode_options& opts,
                       std::vector<std::string>* notes);

/// DIR/frame-0001.png and onward: the frame's number in four digits or more.
std::string frame_path(const std::string& directory, std::uint64_t number);
