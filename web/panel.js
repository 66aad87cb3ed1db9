'use strict';
// The panel read back from the text s1dpack wrote, for the preview until
// s1dpack draws it itself (--preview): two bits a pixel, the first pixel in
// bits 7..6, 11 the darkest level and 00 the brightest. Used by worker.js,
// so that a large picture never holds up the page.
//
// panel_of(kind, outputs), kind 'image' or 'font': {width, height, rgba (an
// ArrayBuffer of RGBA pixels)}, or null when the outputs hold no panel.

function panel_of(kind, outputs) {
  return kind === 'font' ? font_sheet(outputs) : image_panel(outputs);
}

// The array text or the C source; not the header.
function source_of(outputs) {
  return outputs.find((output) => /\.(c|txt)$/.test(output.name));
}

function shade_of(bits) {
  return 255 - 85 * bits;
}

function put_pixel(data, at, bits) {
  const shade = shade_of(bits);
  data[at] = shade;
  data[at + 1] = shade;
  data[at + 2] = shade;
  data[at + 3] = 255;
}

function numbers_after(text, marker, pattern) {
  const start = text.indexOf(marker);
  if (start < 0) return [];
  return (text.slice(start + marker.length).match(pattern) || []).map(Number);
}

function header_define(outputs, suffix) {
  for (const output of outputs) {
    if (!output.name.endsWith('.h')) continue;
    const found = new TextDecoder().decode(output.bytes).match(new RegExp('#define \\w+_' + suffix + ' (\\d+)'));
    if (found) return Number(found[1]);
  }
  return null;
}

// The array text: height, width, then the rows' bytes; the C source: the
// rows' bytes, the size in the header.
function image_panel(outputs) {
  const source = source_of(outputs);
  if (!source) return null;
  const text = new TextDecoder().decode(source.bytes);
  let width = header_define(outputs, 'WIDTH');
  let height = header_define(outputs, 'HEIGHT');
  let bytes;
  if (width === null || height === null) {
    const numbers = numbers_after(text, '{', /0x[0-9a-fA-F]+|\b\d+\b/g);
    [height, width] = numbers;
    bytes = numbers.slice(2);
  } else {
    bytes = numbers_after(text, 'S1DPACK_STORAGE = {', /0x[0-9a-fA-F]+/g);
  }
  const row_bytes = Math.ceil(width / 4);
  if (!(width > 0 && height > 0) || bytes.length < row_bytes * height) return null;
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = bytes[y * row_bytes + (x >> 2)];
      put_pixel(rgba, (y * width + x) * 4, (byte >> (6 - 2 * (x & 3))) & 3);
    }
  }
  return {width, height, rgba: rgba.buffer};
}

// The font: glyphs of 16 x 24 pixels, each stored as two strips of eight
// columns (rows top to bottom, two bytes a row), drawn 16 glyphs a line.
const kGlyph = {width: 16, height: 24, strip_bytes: 48, per_line: 16, gap: 2};

function font_bytes(outputs) {
  const source = source_of(outputs);
  if (!source) return [];
  const text = new TextDecoder().decode(source.bytes);
  if (source.name.endsWith('.c')) return numbers_after(text, 'S1DPACK_STORAGE = {', /0x[0-9a-fA-F]+/g);
  return numbers_after(text, 'Array [] = {', /\b\d+\b/g);
}

function font_sheet(outputs) {
  const bytes = font_bytes(outputs);
  const glyph_bytes = 2 * kGlyph.strip_bytes;
  const count = Math.floor(bytes.length / glyph_bytes);
  if (count === 0) return null;
  const cell_w = kGlyph.width + kGlyph.gap;
  const cell_h = kGlyph.height + kGlyph.gap;
  const width = Math.min(count, kGlyph.per_line) * cell_w;
  const height = Math.ceil(count / kGlyph.per_line) * cell_h;
  const rgba = new Uint8ClampedArray(width * height * 4);
  rgba.fill(255);
  for (let g = 0; g < count; ++g) {
    const left = (g % kGlyph.per_line) * cell_w + kGlyph.gap / 2;
    const top = Math.floor(g / kGlyph.per_line) * cell_h + kGlyph.gap / 2;
    for (let y = 0; y < kGlyph.height; ++y) {
      for (let x = 0; x < kGlyph.width; ++x) {
        const strip = x >> 3;
        const byte = bytes[g * glyph_bytes + strip * kGlyph.strip_bytes + y * 2 + ((x & 7) >> 2)];
        // Ink is 11: draw it dark, as on the panel.
        const bits = (byte >> (6 - 2 * (x & 3))) & 3;
        put_pixel(rgba, ((top + y) * width + left + x) * 4, bits);
      }
    }
  }
  return {width, height, rgba: rgba.buffer};
}
