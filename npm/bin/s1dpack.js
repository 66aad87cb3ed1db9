#!/usr/bin/env node
'use strict';
// s1dpack's own code as WebAssembly: it reads its arguments from the command
// line, works on the real files (NODERAWFS) and ends with its exit status,
// as the native program does.
//
// While the program runs, Node runs nothing else on its thread, so a
// signal's handler would come only after the program is done. So the
// program runs as a child with the same standard input and output, and
// this process stays free for the signals: the child notes each temporary
// file it makes and renames away on a pipe (S1DPACK_JOURNAL_FD, see
// system/temporary_journal.h in the sources), and when SIGINT, SIGTERM or
// SIGHUP comes, the child is stopped, the files it still had are removed and
// this process ends with 128 + the signal's number, as the native program
// does.

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

let signalled = null;
let child = null;

// Before the child exists, so that no signal finds it running unwatched.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => {
        if (signalled) return;
        signalled = signal;
        if (child === null) process.exit(128 + os.constants.signals[signal]);
        // Whatever the child was doing, it stops here; what it had noted
        // is in the pipe and read before the files are removed.
        try {
            child.kill('SIGKILL');
        } catch (e) {
            // Ended already.
        }
    });
}

const program = path.join(__dirname, '..', 'lib', 's1dpack_node.js');
const journalFd = 3;
child = childProcess.spawn(process.execPath, [program, ...process.argv.slice(2)], {
    stdio: ['inherit', 'inherit', 'inherit', 'pipe'],
    env: {...process.env, S1DPACK_JOURNAL_FD: String(journalFd)},
});

// The temporary files the child has: their paths as bytes, in any encoding.
const pending = new Map();
let unread = Buffer.alloc(0);
child.stdio[journalFd].on('data', (data) => {
    unread = Buffer.concat([unread, data]);
    for (let end; (end = unread.indexOf(0x0a)) >= 0; unread = unread.subarray(end + 1)) {
        const note = unread.subarray(0, end);
        const key = note.subarray(1).toString('latin1');
        if (note[0] === 0x2b) pending.set(key, Buffer.from(note.subarray(1)));
        else pending.delete(key);
    }
});

let exited = null;
let journalClosed = false;

function finish() {
    if (exited === null || !journalClosed) return;
    const [code, signal] = exited;
    const ending = signalled || signal;
    if (ending) {
        for (const file of pending.values()) {
            try {
                fs.unlinkSync(file);
            } catch (e) {
                // Gone already.
            }
        }
        process.exit(128 + os.constants.signals[ending]);
    }
    process.exit(code);
}

child.stdio[journalFd].on('close', () => {
    journalClosed = true;
    finish();
});
child.on('exit', (code, signal) => {
    exited = [code, signal];
    finish();
});
child.on('error', (error) => {
    process.stderr.write('s1dpack: ' + error.message + '\n');
    process.exit(1);
});

