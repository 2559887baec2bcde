#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reading back a ZPL program as Norvix writes it, the way a printer would:
// seven lines, each ended by one LF (no CR):
//   ^XA / ^PW{w} / ^LL{h} / ^LH0,0 / fields / ^PQ{n} / ^XZ
// With printer settings, their lines follow ^XA, each at most once and in
// this order: ~SD{00…30}, ^PR{1…14}, ^MN{Y|M|N}, ^MM{T|C|R}, ^LT{-120…120},
// ^LS{-9999…9999}, ^POI. Continuous media (^MNN) may make ^LL longer than
// the bitmap, with the bitmap moved down by ^LH0,{y} (y at most half the
// blank); a cut at the end of the batch reads ^PQ{n},{n},0,Y.
// where the fields line holds one ^FO0,0^GFA,{n},{n},{bpr},{hex}^FS, or, when
// the bitmap has more than 99,999 bytes, several such fields one after another,
// each a band of whole rows starting at ^FO0,{first_row}, every band but the
// last as tall as 99,999 bytes allow. The data of every field may instead be
// ":Z64:{base64}:{crc}": the band's bytes compressed as a zlib stream, in
// base64, with the CRC-16 (XMODEM) of the base64 text in four hex digits;
// the byte counts are those of the uncompressed band.
struct ZplProgram {
    int width = 0;        // ^PW
    int height = 0;       // rows of the bitmap
    int label_length = 0; // ^LL: the height, or more on continuous media
    int home_y = 0;       // ^LH0,{home_y}
    int copies = 0;       // ^PQ
    int bytes_per_row = 0;
    int fields = 0;   // ^GFA fields on the fields line
    bool z64 = false; // the fields hold Z64 data
    // The settings the program sends; unset (or '\0') when it sends none.
    std::optional<int> darkness;     // ~SD
    std::optional<int> speed_ips;    // ^PR
    char media = '\0';               // ^MN
    char print_mode = '\0';          // ^MM
    std::optional<int> label_top;    // ^LT, dot rows
    std::optional<int> label_shift;  // ^LS, dots to the left
    bool inverted = false;           // ^POI
    bool cut_after_quantity = false; // ^PQ{n},{n},0,Y
    // The decoded bitmap, width × height, Grayscale8: 0 where a bit is set
    // (a printed dot), 255 elsewhere.
    QImage bitmap;
};

// Parses and checks `program`. On any departure from the form above (line
// structure, numbers with leading zeros, non-ASCII or lower-case hex, byte
// counts that disagree with each other or with ^PW/^LL, bands that do not
// tile the rows, non-zero padding bits, Z64 data whose CRC, base64 or
// compressed size is wrong) returns false and says what was wrong
// in `problem`.
bool decode_zpl(const QByteArray &program, ZplProgram *out, QString *problem);

// The data of one ^GFA or ~DG field holding `bytes` bytes, plain upper-case
// hex or Z64, as upper-case hex; false and why in `problem` otherwise.
bool decode_gfa_data(const QByteArray &data, qint64 bytes, QByteArray *hex, QString *problem);

// A bitmap thresholded as the printer sees an image: grey level below 180 is
// a printed dot. Same form as ZplProgram::bitmap.
QImage threshold_to_dots(const QImage &image);

// Number of dots that differ between two bitmaps of the same size (-1 when
// the sizes differ).
qint64 count_differing_dots(const QImage &a, const QImage &b);
