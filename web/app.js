'use strict';
// The page: the form becomes an s1dpack command line, which worker.js runs
// with s1dpack's own code; the files it writes are shown and offered for
// download as they are, so the page gives s1dpack's bytes.

// Controls for options that s1dpack does not take yet: hidden, and never put
// on the command line. Take a name out once s1dpack has the option. Besides
// control ids: 'format-bin' (the bin format), 'png' (PNG input),
// 'preview-png' (the picture's preview drawn by s1dpack, --preview) and
// 'font-decode' (the glyph sheet drawn by s1dpack decode).
const NOT_YET_IN_S1DPACK = ['font-dither'];

// Each control and its s1dpack option, in command line order. A select or a
// text field gives "FLAG VALUE" unless empty; a checkbox gives FLAG when set.
// `needs` names the font file kind an option is for ('ttf', or 'file' for
// any): without it the option is left out. `when` gives a control and the one
// value with which the option is given: the levels are chosen at two bits a
// pixel only, 1 and 4 bits take their own.
//
// The picture's steps, the same on the image tab and for the screen's
// layers; the controls' ids without their tab's prefix.
const PICTURE_OPTIONS = [
  {id: 'dither', flag: '--dither'},
  {id: 'gamma', flag: '--gamma'},
  {id: 'background', flag: '--background'},
  {id: 'crop', flag: '--crop'},
  {id: 'resize', flag: '--resize'},
  {id: 'fit', flag: '--fit'},
  {id: 'pad', flag: '--pad'},
  {id: 'rotate', flag: '--rotate'},
  {id: 'flip', flag: '--flip'},
  {id: 'negate', flag: '--negate'},
];
const IMAGE_OPTIONS = [
  {id: 'levels', flag: '--levels', when: ['bpp', '']},
  {id: 'bpp', flag: '--bpp'},
  ...PICTURE_OPTIONS,
  {id: 'format', flag: '--format'},
  {id: 'compress', flag: '--compress'},
  {id: 'layout', flag: '--layout'},
  {id: 'no-invert', flag: '--no-invert'},
  {id: 'name', flag: '--name'},
];
const FONT_OPTIONS = [
  {id: 'font-size', flag: '--size', needs: 'ttf'},
  {id: 'font-levels', flag: '--levels', needs: 'ttf', when: ['font-bpp', '']},
  {id: 'font-bpp', flag: '--bpp'},
  {id: 'font-chars', flag: '--chars', needs: 'file'},
  {id: 'font-missing', flag: '--missing', needs: 'file'},
  {id: 'font-cell', flag: '--cell', needs: 'file'},
  {id: 'font-clip', flag: '--clip', needs: 'file'},
  {id: 'font-dither', flag: '--dither', needs: 'file'},
  {id: 'font-format', flag: '--format'},
  {id: 'font-compress', flag: '--compress'},
  {id: 'font-proportional', flag: '--proportional', needs: 'file'},
  {id: 'font-name', flag: '--name'},
];
// The screen: its own options; each layer's picture takes the levels, the
// picture's steps and --no-invert as the image tab's does.
const SCREEN_OPTIONS = [
  {id: 'screen-panel', flag: '--panel'},  // first: the layers follow it on the command line
  {id: 'screen-bpp', flag: '--bpp'},
  {id: 'screen-overlay', flag: '--overlay'},
  {id: 'screen-vram', flag: '--vram'},
  {id: 'screen-tcr', flag: '--tcr'},
  {id: 'screen-clock', flag: '--clock'},
  {id: 'screen-clock-div', flag: '--clock-div'},
  {id: 'screen-frame-rate', flag: '--frame-rate'},
  {id: 'screen-stride', flag: '--stride'},
  {id: 'screen-virtual', flag: '--virtual'},
  {id: 'screen-view', flag: '--view'},
  {id: 'screen-levels', flag: '--levels', when: ['screen-bpp', '2']},
  ...with_prefix('screen-', PICTURE_OPTIONS),
  {id: 'screen-no-invert', flag: '--no-invert'},
  {id: 'screen-format', flag: '--format'},
  {id: 'screen-compress', flag: '--compress'},
  {id: 'screen-name', flag: '--name'},
];
const SCREEN_LAYERS = 3;
// Without a C name typed the files are named so (and the data after them).
const SCREEN_STEM = 'screen';
// The file -o names for each format: the C source (its header beside it),
// or the display memory (the start-up list beside it).
const SCREEN_EXTENSIONS = {c: '.c', bin: '.vram'};
// The C pair a screen written as bin is also written as, for its memory
// map; not one of the outputs.
const MAP_SOURCE = 'map-screen.c';
// The moving picture: one graphics layer, its frames the inputs. The levels,
// the picture's steps and --no-invert apply to every frame, as to the
// screen's layers.
const ANIM_OPTIONS = [
  {id: 'anim-panel', flag: '--panel'},
  {id: 'anim-mode', flag: '--mode'},
  {id: 'anim-delay', flag: '--delay'},
  {id: 'anim-bpp', flag: '--bpp'},
  {id: 'anim-vram', flag: '--vram'},
  {id: 'anim-tcr', flag: '--tcr'},
  {id: 'anim-clock', flag: '--clock'},
  {id: 'anim-clock-div', flag: '--clock-div'},
  {id: 'anim-frame-rate', flag: '--frame-rate'},
  {id: 'anim-levels', flag: '--levels', when: ['anim-bpp', '2']},
  ...with_prefix('anim-', PICTURE_OPTIONS),
  {id: 'anim-no-invert', flag: '--no-invert'},
  {id: 'anim-format', flag: '--format'},
  {id: 'anim-compress', flag: '--compress'},
  {id: 'anim-name', flag: '--name'},
];
const ANIM_STEM = 'anim';
// The C pair, or the one file holding everything.
const ANIM_EXTENSIONS = {c: '.c', bin: '.anim'};
// The C pair an animation written as bin is also written as, for its frame
// count and pages; not one of the outputs.
const ANIM_SOURCE = 'map-anim.c';

// A chosen font file is read by the option its kind needs.
const FONT_FILE_FLAGS = {bdf: '--bdf', ttf: '--ttf', otf: '--ttf'};

// Where s1dpack draws the preview itself: its PNG at the default scale, one
// file pixel a panel pixel, enlarged by the page.
const PREVIEW_FILE = 'preview.png';
// The C pair a loaded font's sheet is drawn from; not one of the outputs.
const SHEET_SOURCE = 'sheet-font.c';

// Text fields run when left or confirmed (change); selects and checkboxes on
// each change, told by `input` or `change`: a user's choice fires both, a
// script often only `change`.
const TEXT_TYPES = new Set(['text', 'number']);
const CHOICE_EVENTS = ['input', 'change'];

function $(id) {
  return document.getElementById(id);
}

function available(name) {
  return !NOT_YET_IN_S1DPACK.includes(name);
}

function with_prefix(prefix, options) {
  return options.map((option) => ({...option, id: prefix + option.id}));
}

// --- command line --------------------------------------------------------------

function option_args(options, file_kind) {
  const args = [];
  for (const {id, flag, needs, when} of options) {
    if (!available(id)) continue;
    if (needs && !(file_kind && (needs === 'file' || needs === file_kind))) continue;
    if (when && $(when[0]).value !== when[1]) continue;
    const control = $(id);
    if (control.type === 'checkbox') {
      if (control.checked) args.push(flag);
    } else if (control.value.trim() !== '') {
      args.push(flag, control.value.trim());
    }
  }
  return args;
}

function preview_args() {
  return available('preview-png') ? ['--preview', PREVIEW_FILE] : [];
}

// What the worker reads the picture's preview from when s1dpack does not
// draw it.
function panel_kind() {
  return available('preview-png') ? null : 'image';
}

// A file name as s1dpack should see it: a leading "-" would read as an option.
function path_arg(name) {
  return name.startsWith('-') ? './' + name : name;
}

// The name the file gets in the worker's folder: the browser's file name,
// which never holds a "/", without line breaks (they separate arguments).
function folder_name(name) {
  return name.replace(/[\r\n/]/g, '_') || 'eingabe';
}

// The options but the C name: s1dpack then tells the name it makes up
// itself, which the name field shows while empty (name_args of a request).
function without_name(options) {
  return options.filter(({flag}) => flag !== '--name');
}

function image_request(tab) {
  const input = tab.input;
  const file = path_arg(input.name);
  return {
    panel: panel_kind(),
    inputs: [input],
    args: ['image', ...option_args(IMAGE_OPTIONS), ...preview_args(), file],
    name_args: ['image', ...option_args(without_name(IMAGE_OPTIONS)), file],
  };
}

function font_request(tab) {
  const file_args = [];
  const inputs = [];
  let kind = null;
  if (tab.input) {
    const flag = FONT_FILE_FLAGS[tab.input.name.split('.').pop().toLowerCase()] || '--bdf';
    kind = flag.slice(2);
    file_args.push(flag, path_arg(tab.input.name));
    inputs.push(tab.input);
  }
  const args = ['font', ...file_args, ...option_args(FONT_OPTIONS, kind)];
  const name_args = ['font', ...file_args, ...option_args(without_name(FONT_OPTIONS), kind)];
  if (!available('font-decode')) return {panel: 'font', inputs, args, name_args};
  // s1dpack decode draws the sheet; a font text says nothing of its cells.
  const cell = available('font-cell') && kind ? $('font-cell').value.trim() : '';
  const bpp = $('font-bpp').value;
  const decode = ['decode', '-o', PREVIEW_FILE, ...(cell ? ['--cell', cell] : []), ...(bpp ? ['--bpp', bpp] : [])];
  // Without a cell typed, a loaded font's sheet is drawn from its C pair,
  // whose header gives the cell s1dpack chose.
  const sheet = kind && !cell
    ? [...args.slice(0, 3), ...option_args(FONT_OPTIONS.filter(({id}) => id !== 'font-format'), kind),
       '--format', 'c', '-o', SHEET_SOURCE]
    : null;
  return {panel: null, decode, sheet, inputs, args, name_args};
}

// The layers' pictures in the worker's folder: a second picture of the
// same file name as an earlier one gets its layer's name before it.
function layer_inputs(layers) {
  const inputs = [];
  const args = [];
  layers.forEach((layer, index) => {
    if (!layer) return;
    const taken = inputs.some((input) => input.name === layer.name);
    const input = taken ? {name: 'ebene' + (index + 1) + '-' + layer.name, bytes: layer.bytes} : layer;
    inputs.push(input);
    args.push('--layer' + (index + 1), path_arg(input.name));
  });
  return {inputs, args};
}

// The files are named after the C name, or SCREEN_STEM while it is empty.
// A screen written as bin says nothing of its memory map: a C pair of the
// same screen, written beside it for the page alone (`side`), does.
function screen_request(tab) {
  const {inputs, args: layer_args} = layer_inputs(tab.layers);
  const name = $('screen-name').value.trim();
  const format = $('screen-format').value;
  const output = path_arg((name || SCREEN_STEM) + SCREEN_EXTENSIONS[format]);
  // The panel's size first, then the layers, as a user would type them.
  const with_layers = (options) => {
    const [panel, ...rest] = options;
    return ['screen', ...option_args([panel]), ...layer_args, ...option_args(rest)];
  };
  const args = [...with_layers(SCREEN_OPTIONS), ...preview_args(), '-o', output];
  const side_options = SCREEN_OPTIONS.filter(({id}) => !['screen-format', 'screen-compress'].includes(id));
  const side = format === 'c' ? null : [...with_layers(side_options), '--format', 'c', '-o', MAP_SOURCE];
  return {panel: null, inputs, args, side};
}

// The frames in the worker's folder, in the order given: a second file of
// an earlier one's name gets its place before it.
function frame_inputs(frames) {
  const inputs = [];
  frames.forEach((frame, index) => {
    const taken = inputs.some((input) => input.name === frame.name);
    inputs.push(taken ? {name: 'bild' + (index + 1) + '-' + frame.name, bytes: frame.bytes} : frame);
  });
  return inputs;
}

// The files are named after the C name, or ANIM_STEM while it is empty; the
// frames come last, as a user would type them. Written as bin, a C pair of
// the same animation beside it, for the page alone (`side`), tells its
// frames and pages.
function anim_request(tab) {
  const inputs = frame_inputs(tab.frames);
  const frame_args = inputs.map((input) => path_arg(input.name));
  const name = $('anim-name').value.trim();
  const format = $('anim-format').value;
  const output = path_arg((name || ANIM_STEM) + ANIM_EXTENSIONS[format]);
  const args = ['anim', ...option_args(ANIM_OPTIONS), ...preview_args(), '-o', output, ...frame_args];
  const side_options = ANIM_OPTIONS.filter(({id}) => !['anim-format', 'anim-compress'].includes(id));
  // The side run's last argument names its C source (worker.js).
  const side = format === 'c' ? null
    : ['anim', ...option_args(side_options), '--format', 'c', ...frame_args, '-o', ANIM_SOURCE];
  return {panel: null, inputs, args, side};
}

function shown_command(args) {
  const quoted = args.map((arg) => (/^[\w.,:/+=-]+$/.test(arg) ? arg : "'" + arg.replace(/'/g, "'\\''") + "'"));
  return 's1dpack ' + quoted.join(' ');
}

// --- the worker ----------------------------------------------------------------

// One worker for both tabs; requests are answered in order. A crashed module
// is replaced before the next request.
const runner = {worker: null, next_id: 1, waiting: new Map()};

// Opened as a file, the browser refuses the worker.
const kNeedsServer = 'Die Seite läuft nur von einem Webserver, z. B. python3 -m http.server in ihrem Ordner';

function start_worker() {
  try {
    runner.worker = new Worker('worker.js');
  } catch (error) {
    runner.worker = null;
    return;
  }
  runner.worker.onmessage = (event) => {
    const reply = event.data;
    const done = runner.waiting.get(reply.id);
    runner.waiting.delete(reply.id);
    if (reply.crashed) restart_worker(reply.crashed);
    if (done) done(reply);
  };
  runner.worker.onerror = (event) => {
    event.preventDefault();
    restart_worker(event.message || 'worker.js');
  };
}

function restart_worker(why) {
  if (runner.worker) runner.worker.terminate();
  const pending = runner.waiting;
  runner.waiting = new Map();
  start_worker();
  for (const [id, done] of pending) done({id, crashed: why});
}

function run_in_worker(request) {
  return new Promise((resolve) => {
    const id = runner.next_id++;
    if (!runner.worker) {
      resolve({id, crashed: kNeedsServer});
      return;
    }
    runner.waiting.set(id, resolve);
    runner.worker.postMessage({id, ...request});
  });
}

// --- running a tab ---------------------------------------------------------------

// A tab runs one request at a time. A change while it runs marks the tab
// stale; when the run ends its result is dropped and the form is run again,
// so what the page shows always belongs to the form as it is. The section's
// data-requested and data-shown count requests and shown results (equal when
// the page is up to date); data-ms is the time from the oldest change that
// the shown result answers to its preview being drawn.
function request_run(tab) {
  if (!tab.ready()) return;
  tab.requested += 1;
  tab.section.dataset.requested = String(tab.requested);
  if (tab.first_change_at === null) tab.first_change_at = performance.now();
  if (tab.running) {
    tab.stale = true;
    return;
  }
  run_tab(tab);
}

async function run_tab(tab) {
  tab.running = true;
  tab.section.dataset.state = 'busy';
  for (;;) {
    tab.stale = false;
    const answered = tab.requested;
    const started_for = tab.first_change_at;
    const request = tab.make_request(tab);
    $(tab.prefix + 'command').textContent = shown_command(request.args);
    const result = await prepared_result(await run_in_worker(request), request.args.includes('--preview'));
    if (tab.stale) continue;
    show_result(tab, result);
    tab.running = false;
    tab.first_change_at = null;
    tab.section.dataset.ms = String(Math.round(performance.now() - started_for));
    tab.section.dataset.shown = String(answered);
    tab.section.dataset.state = result.error === '' ? 'done' : 'failed';
    return;
  }
}

// --- showing a result ------------------------------------------------------------

function show_error(tab, text) {
  const box = $(tab.prefix + 'error');
  box.textContent = text;
  box.hidden = text === '';
}

function clear_result(tab) {
  for (const url of tab.urls) URL.revokeObjectURL(url);
  tab.urls = [];
  tab.outputs = [];
  $(tab.prefix + 'download').replaceChildren();
  $(tab.prefix + 'sizes').textContent = '';
  $(tab.prefix + 'output-file').replaceChildren();
  $(tab.prefix + 'output').value = '';
  const preview = $(tab.prefix + 'preview');
  if (preview instanceof HTMLImageElement) {
    preview.removeAttribute('src');
    preview.style.width = '';
  } else {
    preview.width = 0;
    preview.height = 0;
  }
}

function is_text_file(name) {
  return !/\.(bin|png|vram|init)$/i.test(name);
}

function hex_dump(bytes) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const row = Array.from(bytes.subarray(at, at + 16), (b) => b.toString(16).padStart(2, '0'));
    lines.push(at.toString(16).padStart(8, '0') + '  ' + row.join(' '));
  }
  return lines.join('\n');
}

// Beyond this a text area slows the page down; the download has it all.
const kShownBytes = 8 << 20;

function shown_text(output) {
  const bytes = output.bytes.subarray(0, is_text_file(output.name) ? kShownBytes : kShownBytes / 4);
  const text = is_text_file(output.name) ? new TextDecoder().decode(bytes) : hex_dump(bytes);
  if (bytes.length === output.bytes.length) return text;
  return text + '\n[... gekürzt: die ganze Datei (' + output.bytes.length + ' Bytes) über den Download]';
}

// Both sizes of compressed data: the stream's and that of the bytes it
// unpacks to.
function compressed_sizes(stream_bytes, unpacked_bytes) {
  return stream_bytes + ' Bytes komprimiert, ' + unpacked_bytes + ' Bytes entpackt';
}

// The sizes of compressed data as a C header says them; for a bin stream,
// its size and the panel's bytes of the picture shown. Empty when nothing is
// compressed.
function sizes_text(tab, outputs, picture) {
  // The screen's come with its memory map (screen_sizes), the animation's
  // with its frames (anim_details).
  if (tab.prefix === 'screen-' || tab.prefix === 'anim-') return '';
  const header = outputs.find((output) => output.name.endsWith('.h'));
  if (header) {
    const text = new TextDecoder().decode(header.bytes);
    const sizes = /#define \w+_BYTES (\d+)\r?\n#define \w+_COMPRESSED_BYTES (\d+)/.exec(text);
    return sizes ? compressed_sizes(sizes[2], sizes[1]) : '';
  }
  const stream = outputs.find((output) => output.name.endsWith('.bin'));
  if (tab.prefix !== '' || !$('compress').value || !stream || !picture) return '';
  const bytes = $('layout').value === 'planes' ? 2 * Math.ceil(picture.width / 8) * picture.height
                                                : Math.ceil(picture.width / 4) * picture.height;
  return compressed_sizes(stream.bytes.length, bytes);
}

function show_output_file(tab) {
  const chosen = tab.outputs.find((output) => output.name === $(tab.prefix + 'output-file').value);
  $(tab.prefix + 'output').value = chosen ? shown_text(chosen) : '';
}

// A link for each of `downloads`; the outputs, files to be read, are also
// offered to be shown as text.
function offer_downloads(tab, downloads) {
  const links = $(tab.prefix + 'download');
  const chooser = $(tab.prefix + 'output-file');
  for (const output of downloads) {
    const url = URL.createObjectURL(new Blob([output.bytes], {type: 'application/octet-stream'}));
    tab.urls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = output.name;
    link.dataset.file = output.name;
    link.textContent = output.name + ' herunterladen';
    links.append(link);
    if (tab.outputs.includes(output)) chooser.append(new Option(output.name, output.name));
  }
}

// A reply made ready to show: {error, outputs, picture, downloads}.
// Everything that takes time happens here, before the page changes. The
// preview PNG is shown as the panel, not as a file, and offered for
// download where the command line shown writes it (`with_preview`).
async function prepared_result(reply, with_preview) {
  if (reply.crashed) {
    const error = reply.crashed === kNeedsServer ? kNeedsServer : 'Fehler im Programm: ' + reply.crashed;
    return {error, outputs: [], downloads: [], picture: null, c_name: '', side_outputs: [], preview_png: null};
  }
  const c_name = reply.c_name;
  if (reply.status !== 0) {
    return {error: (reply.err || reply.out).trimEnd(), outputs: [], downloads: [], picture: null, c_name,
      side_outputs: [], preview_png: null};
  }
  const outputs = reply.outputs.filter((output) => output.name !== PREVIEW_FILE);
  const preview_png = reply.outputs.find((output) => output.name === PREVIEW_FILE);
  let picture = null;
  try {
    picture = preview_png ? await picture_from_png(preview_png.bytes) : picture_from_panel(reply.panel);
  } catch (error) {
    // No preview, but the files are still s1dpack's.
  }
  const downloads = with_preview && preview_png ? [...outputs, preview_png] : outputs;
  // Done, perhaps with notes (s1dpack: FILE: Hinweis: ...) on stderr. The
  // PNG itself, for a tab that shows it as it is (an animated one).
  return {error: '', notes: reply.err.trimEnd(), outputs, downloads, picture, c_name,
    side_outputs: reply.side_outputs || [], preview_png: preview_png || null};
}

// Puts a prepared result on the page in one step, so that it is shown whole
// or not at all.
function show_result(tab, result) {
  clear_result(tab);
  tab.outputs = result.outputs;
  offer_downloads(tab, result.downloads);
  show_output_file(tab);
  if (tab.animated) show_animation(tab, result.preview_png);
  else draw_preview(tab, result.picture);
  $(tab.prefix + 'sizes').textContent = sizes_text(tab, result.outputs, result.picture);
  if (tab.show_details) tab.show_details(result);
  show_error(tab, result.error !== '' ? result.error : result.notes || '');
  // The C name s1dpack gives without --name; before it is known, the
  // page's own hint.
  $(tab.prefix + 'name').placeholder = result.c_name || tab.name_hint;
}

// --- the screen's memory map ------------------------------------------------------

// The numbers a C header defines, by name: {WIDTH: 320, SAD1: 0, ...}
// without the data's name before them (the one before _WIDTH).
function header_numbers(outputs) {
  const header = outputs.find((output) => output.name.endsWith('.h'));
  if (!header) return null;
  const text = new TextDecoder().decode(header.bytes);
  const name = /#define (\w+)_WIDTH /.exec(text);
  if (!name) return null;
  const numbers = {};
  for (const [, key, value] of text.matchAll(new RegExp('#define ' + name[1] + '_(\\w+) (\\d+)', 'g'))) {
    numbers[key] = Number(value);
  }
  return numbers;
}

// Each layer's start address (SAD) and bytes (and, compressed, its
// stream's bytes); the display memory used and the memory there is, which
// without a number typed is s1dpack's default, the field's placeholder.
// null without a screen's header.
function memory_map(result) {
  const numbers = header_numbers(result.outputs) || header_numbers(result.side_outputs);
  if (!numbers || numbers.LAYERS === undefined) return null;
  const layers = [];
  for (let n = 1; n <= numbers.LAYERS; ++n) {
    layers.push({
      sad: numbers['SAD' + n],
      bytes: numbers['LAYER' + n + '_BYTES'],
      compressed: numbers['LAYER' + n + '_COMPRESSED_BYTES'],
    });
  }
  const memory = Number($('screen-vram').value.trim() || $('screen-vram').placeholder);
  return {layers, used: numbers.VRAM_BYTES, memory};
}

function table_row(cells) {
  const row = document.createElement('tr');
  for (const text of cells) {
    const cell = document.createElement('td');
    cell.textContent = text;
    row.append(cell);
  }
  return row;
}

// The compressed bytes against those they unpack to: a bin stream holds the
// whole display memory, a C pair each layer on its own. Empty when nothing
// is compressed.
function screen_sizes(map, outputs) {
  const stream = outputs.find((output) => output.name.endsWith('.vram'));
  if (stream && $('screen-compress').value) {
    return compressed_sizes(stream.bytes.length, map.used);
  }
  const packed = map.layers.filter((layer) => layer.compressed !== undefined);
  if (packed.length === 0) return '';
  const sum = (key) => packed.reduce((total, layer) => total + layer[key], 0);
  return compressed_sizes(sum('compressed'), sum('bytes'));
}

// The frame rate the C source states beside TC/R (P5), with the system
// clock known: "70.4 Hz bei 10.000 MHz / 4 (TC/R 69)"; '' without a clock.
function frame_rate_text(outputs) {
  const source = outputs.find((output) => output.name.endsWith('.c'));
  if (!source) return '';
  const text = new TextDecoder().decode(source.bytes);
  const found = /P5: TC\/R = (\d+) [^,]*, ([\d.]+) Hz at ([\d.]+) MHz \/ (\d+)/.exec(text);
  return found ? found[2] + ' Hz bei ' + found[3] + ' MHz / ' + found[4] + ' (TC/R ' + found[1] + ')' : '';
}

function show_frame_rate(result, prefix = 'screen-') {
  const rate = result.outputs.length > 0
    ? frame_rate_text(result.outputs) || frame_rate_text(result.side_outputs || []) : '';
  const shown = $(prefix + 'frame-rate-shown');
  shown.textContent = rate === '' ? '' : 'Bildrate: ' + rate;
  shown.hidden = rate === '';
}

function show_memory_map(result) {
  show_frame_rate(result);
  const map = result.outputs.length > 0 ? memory_map(result) : null;
  const table = $('screen-map');
  table.hidden = map === null;
  $('screen-map-layers').replaceChildren();
  $('screen-map-total').textContent = '';
  if (!map) return;
  for (const [index, layer] of map.layers.entries()) {
    const compressed = layer.compressed !== undefined ? ' (komprimiert ' + layer.compressed + ')' : '';
    $('screen-map-layers').append(table_row([String(index + 1), String(layer.sad), layer.bytes + compressed]));
  }
  $('screen-map-total').textContent = map.used + ' von ' + map.memory;
  $('screen-sizes').textContent = screen_sizes(map, result.outputs);
}

// --- the animation's frames ---------------------------------------------------------

// The numbers a C header defines after the data's name, the one before
// _FRAME_COUNT: {FRAME_COUNT: 3, MODE: 0, PAGES: 3, ...}; null without an
// animation's header.
function anim_numbers(outputs) {
  const header = outputs.find((output) => output.name.endsWith('.h'));
  if (!header) return null;
  const text = new TextDecoder().decode(header.bytes);
  const name = /#define (\w+)_FRAME_COUNT /.exec(text);
  if (!name) return null;
  const numbers = {};
  for (const [, key, value] of text.matchAll(new RegExp('#define ' + name[1] + '_(\\w+) (\\d+)', 'g'))) {
    numbers[key] = Number(value);
  }
  return numbers;
}

// How the frames are kept, from the header's NAME_MODE (0 flip, 1 stream).
const ANIM_MODES = ['flip: jedes Bild ganz im Anzeigespeicher', 'stream: nur die Änderungen'];

function anim_details(result) {
  show_frame_rate(result, 'anim-');
  const numbers = result.outputs.length > 0
    ? anim_numbers(result.outputs) || anim_numbers(result.side_outputs) : null;
  const shown = $('anim-frames-shown');
  shown.hidden = numbers === null;
  shown.textContent = numbers === null ? ''
    : numbers.FRAME_COUNT + (numbers.FRAME_COUNT === 1 ? ' Bild, ' : ' Bilder, ') + ANIM_MODES[numbers.MODE] +
      '; ' + numbers.PAGES + (numbers.PAGES === 1 ? ' Seite' : ' Seiten') + ' zu ' + numbers.PAGE_BYTES + ' Bytes';
}

// The chosen frames' names, in their order.
function show_frames(tab) {
  $('anim-frames').textContent = tab.frames.map((frame) => frame.name).join(', ');
}

// --- the preview -----------------------------------------------------------------

// A picture for the canvas: {width, height, image (ImageData or ImageBitmap)}.
async function picture_from_png(bytes) {
  const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
  return {width: image.width, height: image.height, image};
}

// The panel as worker.js read it back from s1dpack's text (panel.js).
function picture_from_panel(panel) {
  if (!panel) return null;
  const image = new ImageData(new Uint8ClampedArray(panel.rgba), panel.width, panel.height);
  return {width: panel.width, height: panel.height, image};
}

function draw_preview(tab, picture) {
  const canvas = $(tab.prefix + 'preview');
  if (!picture) return;
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext('2d');
  if (picture.image instanceof ImageData) context.putImageData(picture.image, 0, 0);
  else context.drawImage(picture.image, 0, 0);
  apply_zoom(tab);
}

// The animated PNG s1dpack made, which the browser plays as it is: every
// frame as the controller shows it, each for its delay.
function show_animation(tab, preview_png) {
  if (!preview_png) return;
  const url = URL.createObjectURL(new Blob([preview_png.bytes], {type: 'image/png'}));
  tab.urls.push(url);
  $(tab.prefix + 'preview').src = url;
}

function apply_zoom(tab) {
  const zoom = Number($(tab.prefix + 'zoom').value);
  for (const id of tab.zoomed) {
    const element = $(id);
    const width = element.naturalWidth !== undefined ? element.naturalWidth : element.width;
    element.style.width = width ? width * zoom + 'px' : '';
  }
}

// --- the form --------------------------------------------------------------------

// The part of the shared template (one of its top elements) that holds `id`.
function shared_part(id) {
  let part = $('shared-parts').content.getElementById(id);
  while (part.parentNode.nodeType !== Node.DOCUMENT_FRAGMENT_NODE) part = part.parentNode;
  return part;
}

// A copy of a shared part for the tab whose ids begin with `prefix`, with
// its own label where the tab gives one. A field's data-option names its
// control and so gets the prefix too; one within (format-bin) names what
// s1dpack can do, the same on every tab.
function part_for_tab(id, prefix, label) {
  const part = shared_part(id).cloneNode(true);
  for (const element of [part, ...part.querySelectorAll('*')]) {
    if (element.id) element.id = prefix + element.id;
    if (element.htmlFor) element.htmlFor = prefix + element.htmlFor;
  }
  if (part.dataset.option) part.dataset.option = prefix + part.dataset.option;
  if (label) part.querySelector('label').textContent = label;
  return part;
}

// Puts each tab's copies of the shared parts where its data-parts stand, as
// if written there, before anything looks for their ids.
function insert_shared_parts() {
  for (const slot of document.querySelectorAll('[data-parts]')) {
    const prefix = slot.closest('[data-prefix]').dataset.prefix;
    const ids = slot.dataset.parts.split(' ');
    slot.replaceWith(...ids.map((id) => part_for_tab(id, prefix, slot.getAttribute('data-label-' + id))));
  }
}

function hide_missing_options() {
  for (const element of document.querySelectorAll('[data-option]')) {
    if (!available(element.dataset.option)) element.hidden = true;
  }
  // A GIF is taken as its first frame, as s1dpack image and screen take it.
  const image_kinds = available('png') ? '.bmp,.png,.gif,image/bmp,image/png,image/gif' : '.bmp,image/bmp';
  for (const id of ['input-file', 'screen-layer1-file', 'screen-layer2-file', 'screen-layer3-file'])
    $(id).accept = image_kinds;
}

async function read_file(file) {
  return {name: folder_name(file.name), bytes: new Uint8Array(await file.arrayBuffer())};
}

// The values of a tab's controls, to tell a change from a repeated event.
function form_values(options) {
  return JSON.stringify(options.map(({id}) => {
    const control = $(id);
    return control.type === 'checkbox' ? control.checked : control.value;
  }));
}

function watch_controls(tab, options) {
  tab.form = form_values(options);
  // A control left out for another's value is shown as not in use.
  const mark_unused = () => {
    for (const {id, when} of options) {
      if (when) $(id).disabled = $(when[0]).value !== when[1];
    }
  };
  mark_unused();
  const changed = () => {
    mark_unused();
    const form = form_values(options);
    if (form === tab.form) return;
    tab.form = form;
    request_run(tab);
  };
  for (const {id} of options) {
    const control = $(id);
    for (const event of TEXT_TYPES.has(control.type) ? ['change'] : CHOICE_EVENTS) {
      control.addEventListener(event, changed);
    }
  }
  for (const event of CHOICE_EVENTS) {
    $(tab.prefix + 'zoom').addEventListener(event, () => apply_zoom(tab));
    $(tab.prefix + 'output-file').addEventListener(event, () => show_output_file(tab));
  }
}

// Files come from the picker or are dropped anywhere on the tab, which
// `marked` shows while a file is dragged over it.
function accept_files(tab, marked, on_file) {
  const input = $(tab.prefix + 'input-file');
  input.addEventListener('change', () => {
    if (input.files.length > 0) on_file(input.files[0]);
  });
  watch_drops(tab.section, on_file, marked);
}

// A file dropped on `drop_zone` goes to on_file (all of them, with
// `every`); `marked` shows while one is dragged over it.
function watch_drops(drop_zone, on_file, marked = drop_zone, every = false) {
  drop_zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    marked.classList.add('over');
  });
  drop_zone.addEventListener('dragleave', () => marked.classList.remove('over'));
  drop_zone.addEventListener('drop', (event) => {
    event.preventDefault();
    marked.classList.remove('over');
    const files = event.dataTransfer.files;
    if (files.length > 0) on_file(every ? files : files[0]);
  });
}

// The ids of a tab's elements begin with its section's data-prefix.
function new_tab(section_id, make_request, zoomed) {
  const section = $(section_id);
  const prefix = section.dataset.prefix;
  return {
    section, prefix, make_request, zoomed,
    input: null, outputs: [], urls: [], original_url: null, form: '', name_hint: $(prefix + 'name').placeholder,
    running: false, stale: false, requested: 0, first_change_at: null,
    ready: () => true,
  };
}

function set_up_image_tab() {
  const tab = new_tab('image', image_request, ['original', 'preview']);
  tab.ready = () => tab.input !== null;
  watch_controls(tab, IMAGE_OPTIONS);
  const original = $('original');
  original.addEventListener('load', () => apply_zoom(tab));
  accept_files(tab, $('drop'), async (file) => {
    tab.input = await read_file(file);
    if (tab.original_url) URL.revokeObjectURL(tab.original_url);
    tab.original_url = URL.createObjectURL(file);
    original.src = tab.original_url;
    request_run(tab);
  });
  return tab;
}

function set_up_font_tab() {
  const tab = new_tab('font', font_request, ['font-preview']);
  watch_controls(tab, FONT_OPTIONS);
  accept_files(tab, $('font-drop'), async (file) => {
    if (!available('font-input-file')) return;
    tab.input = await read_file(file);
    request_run(tab);
  });
  $('font-builtin').addEventListener('click', () => {
    tab.input = null;
    $('font-input-file').value = '';
    request_run(tab);
  });
  return tab;
}

// Each layer's picture comes from its picker or is dropped on its field;
// the second and third can be taken off again.
function set_up_screen_tab() {
  const tab = new_tab('screen', screen_request, ['screen-preview']);
  tab.layers = new Array(SCREEN_LAYERS).fill(null);
  tab.ready = () => tab.layers.some((layer) => layer !== null);
  tab.show_details = show_memory_map;
  watch_controls(tab, SCREEN_OPTIONS);
  for (let index = 0; index < SCREEN_LAYERS; ++index) {
    const layer = 'screen-layer' + (index + 1);
    const input = $(layer + '-file');
    const take = async (file) => {
      tab.layers[index] = await read_file(file);
      request_run(tab);
    };
    input.addEventListener('change', () => {
      if (input.files.length > 0) take(input.files[0]);
    });
    watch_drops($(layer + '-drop'), take);
    const clear = $(layer + '-clear');
    if (!clear) continue;
    clear.addEventListener('click', () => {
      tab.layers[index] = null;
      input.value = '';
      request_run(tab);
    });
  }
  return tab;
}

// The frames: one GIF, or several pictures in the order of their names (as
// the files of a sequence are numbered), chosen or dropped together; a new
// choice replaces them all.
function set_up_anim_tab() {
  const tab = new_tab('anim', anim_request, ['anim-preview']);
  tab.frames = [];
  tab.animated = true;
  tab.ready = () => tab.frames.length > 0;
  tab.show_details = anim_details;
  watch_controls(tab, ANIM_OPTIONS);
  const preview = $('anim-preview');
  preview.addEventListener('load', () => apply_zoom(tab));
  const take = async (files) => {
    const sorted = [...files].sort((a, b) => a.name.localeCompare(b.name, 'de', {numeric: true}));
    tab.frames = await Promise.all(sorted.map(read_file));
    show_frames(tab);
    request_run(tab);
  };
  const input = $('anim-input-file');
  input.addEventListener('change', () => {
    if (input.files.length > 0) take(input.files);
  });
  watch_drops(tab.section, take, $('anim-drop'), true);
  return tab;
}

function set_up_tabs(font_tab) {
  const buttons = [$('tab-image'), $('tab-font'), $('tab-screen'), $('tab-anim')];
  for (const button of buttons) {
    button.addEventListener('click', () => {
      for (const other of buttons) {
        const chosen = other === button;
        other.setAttribute('aria-selected', String(chosen));
        $(other.getAttribute('aria-controls')).hidden = !chosen;
      }
      if (button.id === 'tab-font' && font_tab.requested === 0) request_run(font_tab);
    });
  }
}

// A file dropped beside the tabs would make the browser leave the page.
function keep_stray_drops() {
  for (const kind of ['dragover', 'drop']) document.addEventListener(kind, (event) => event.preventDefault());
}

function main() {
  insert_shared_parts();
  hide_missing_options();
  keep_stray_drops();
  start_worker();
  const image_tab = set_up_image_tab();
  const font_tab = set_up_font_tab();
  const screen_tab = set_up_screen_tab();
  const anim_tab = set_up_anim_tab();
  set_up_tabs(font_tab);
  if (!runner.worker) {
    for (const tab of [image_tab, font_tab, screen_tab, anim_tab]) show_error(tab, kNeedsServer);
  }
}

main();
