#pragma once

// Whether a kind painter paints for the canvas, with the editing aids, or as
// the label prints. Symbols are snapped to whole printer dots only when they
// print; the selection decoration itself stays with the canvas items.
enum class EditingAids { Off, On };
