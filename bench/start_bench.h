#pragma once

// The start of norvix-bench's programs: the whole norvix-zpl process printing
// one store model to a file against norvix-bench-anchor, a bare Qt program
// that loads one font and writes one file, run side by side.
void process_start();
