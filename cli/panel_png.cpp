/*
 * Takes the controller's screen through cutting, scaling and PNG encoding, and the first step that
 * fails returns its text in place of the bytes; a separate helper builds the numbered frame paths.
 */
#include "cli/panel_png.h"

#include "cli/cli_texts.h"
#include "image/layout/png_writer.h"
#include "image/layout/preview.h"
#include "image/picture/image_texts.h"

#include <filesystem>
#include <utility>

panel_png png_of_panel(const software_controller& controller, const decode_options& opts,
                       std::vector<std::string>* notes)
{
    const screen_result panel = screen_of(controller, {opts.panel_width, opts.panel_height});
    if (panel.error != screen_error::none) return {{}, screen_error_text(panel.error)};
    // Handed over before the size checks, so the caller has the notes even when a later step
    // refuses.
    if (notes != nullptr) *notes = panel.notes;
    if (opts.panel_width > panel.screen.width || opts.panel_height > panel.screen.height) {
        return {{},
                std::string(cli_texts::panel_beyond_lines) + std::to_string(panel.screen.width) + " x " +
                    std::to_string(panel.screen.height) + " Pixel"};
    }
    // A width of 0 means no cut: the whole screen is kept.
    const screen_levels screen =
        opts.panel_width == 0 ? panel.screen : top_left_of(panel.screen, opts.panel_width, opts.panel_height);
    // Checked before the scaled picture is made.
    if (!preview_fits(screen.width, screen.height, opts.preview_scale))
        return {{}, std::string(cli_texts::preview_too_large)};
    std::vector<std::uint8_t> png = png_of(
        preview_of(screen.levels, screen.width, screen.height, opts.preview_scale, screen.level_count));
    if (png.empty()) return {{}, std::string(image_texts::read_out_of_memory)};
    return {std::move(png), {}};
}

std::string frame_path(const std::string& directory, std::uint64_t number)
{
    std::string digits = std::to_string(number);
    // 7 becomes "0007" and 12345 stays whole; without the test, the unsigned 4 - 5 would wrap to a
    // huge count.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return (std::filesystem::path(directory) / ("frame-" + digits + ".png")).string();
}
