'use strict';
// Runs s1dpack (s1dpack_web.js, its code as WebAssembly) away from the page,
// so that a long conversion never stops the page from answering.
//
// A request: {id, inputs: [{name, bytes}], args: [...], name_args}. The
// inputs are put into an empty folder of the in-memory file system, s1dpack
// runs there with `args` as if typed in that folder, and every file it made
// comes back: {id, status, out, err, outputs: [{name, bytes}], panel,
// c_name, side_outputs}, where panel is the preview read back from the
// outputs (panel.js) when the request names its kind (panel: 'image' or
// 'font'), and c_name the C name s1dpack gives for `name_args` (the command
// line without --name), "" when it gives none. With `decode` (arguments),
// s1dpack runs once more on the source file it wrote (or on the C pair that
// `sheet` writes), to draw the preview. With `side` (arguments, the last a
// C source), s1dpack runs once more after a run that succeeded, for what the
// page reads from that C pair alone: it comes back as side_outputs, not
// among the outputs. A request that s1dpack cannot finish (the module
// aborted) comes back as {id, crashed: text}; the page then starts a new
// worker.

importScripts('s1dpack_web.js', 'panel.js');

const kFolder = '/run';
const ready = create_s1dpack({
  print: () => {},
  printErr: () => {},
});

function empty_folder(fs) {
  if (!fs.analyzePath(kFolder).exists) fs.mkdir(kFolder);
  for (const name of fs.readdir(kFolder)) {
    if (name !== '.' && name !== '..') fs.unlink(kFolder + '/' + name);
  }
}

function made_files(fs, input_names) {
  const outputs = [];
  for (const name of fs.readdir(kFolder).sort()) {
    if (name === '.' || name === '..' || input_names.has(name)) continue;
    const path = kFolder + '/' + name;
    if (fs.isFile(fs.stat(path).mode)) outputs.push({name, bytes: fs.readFile(path)});
  }
  return outputs;
}

// `sheet`: a font run writing a C pair (its last argument the source) for
// the preview alone; the pair is removed again after the preview is drawn.
function made_sheet(module, sheet) {
  return module.run_s1dpack(sheet.join('\n')).status === 0 ? {name: sheet[sheet.length - 1]} : null;
}

function remove_sheet(fs, sheet) {
  const source = sheet[sheet.length - 1];
  for (const name of [source, source.replace(/\.c$/, '.h')]) {
    if (fs.analyzePath(kFolder + '/' + name).exists) fs.unlink(kFolder + '/' + name);
  }
}

// The C pair of `side`, read and removed again, so that it never shows
// among the outputs; none when the run fails.
function side_files(module, fs, side) {
  const ran = module.run_s1dpack(side.join('\n')).status === 0;
  const source = side[side.length - 1];
  const files = [];
  for (const name of [source, source.replace(/\.c$/, '.h')]) {
    const path = kFolder + '/' + name;
    if (!fs.analyzePath(path).exists) continue;
    if (ran) files.push({name, bytes: fs.readFile(path)});
    fs.unlink(path);
  }
  return files;
}

function run(module, request) {
  const fs = module.FS;
  empty_folder(fs);
  for (const input of request.inputs) fs.writeFile(kFolder + '/' + input.name, input.bytes);
  fs.chdir(kFolder);
  const result = module.run_s1dpack(request.args.join('\n'));
  const input_names = new Set(request.inputs.map((input) => input.name));
  if (result.status === 0 && request.decode) {
    // The preview is s1dpack's second run on the first one's output; where
    // it fails there is no preview, the outputs stand.
    const source = request.sheet ? made_sheet(module, request.sheet) : source_of(made_files(fs, input_names));
    if (source) module.run_s1dpack([...request.decode, source.name].join('\n'));
    if (request.sheet) remove_sheet(fs, request.sheet);
  }
  const side_outputs = result.status === 0 && request.side ? side_files(module, fs, request.side) : [];
  const outputs = made_files(fs, input_names);
  const c_name = request.name_args ? module.c_name_of(request.name_args.join('\n')) : '';
  empty_folder(fs);
  const panel = result.status === 0 && request.panel ? panel_of(request.panel, outputs) : null;
  return {id: request.id, status: result.status, out: result.out, err: result.err, outputs, panel, c_name,
    side_outputs};
}

onmessage = async (event) => {
  const request = event.data;
  let reply;
  try {
    reply = run(await ready, request);
  } catch (error) {
    reply = {id: request.id, crashed: String(error)};
  }
  const buffers = [...(reply.outputs || []), ...(reply.side_outputs || [])].map((output) => output.bytes.buffer);
  if (reply.panel) buffers.push(reply.panel.rgba);
  postMessage(reply, buffers);
};
