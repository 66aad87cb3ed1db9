#!/usr/bin/env node
'use strict';
// s1dpack's own code as WebAssembly: it reads its arguments from the command
// line, works on the real files (NODERAWFS) and ends node with its exit
// status, as the native program does.
require('../lib/s1dpack_node.js');
