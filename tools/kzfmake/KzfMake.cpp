// kzfmake: writes a ".kzf" movie from its text description, and prints a movie (--dump).
//
//   kzfmake IN.kzf.txt OUT.kzf
//   kzfmake --dump IN.kzf
//   kzfmake --dump --frames N IN.kzf
//
// The description holds one statement per line; '#' starts a comment, "..." quotes a word. Numbers
// are decimal (or 0x hexadecimal), colours RRGGBBAA. Every statement but the block lines writes one
// tag where it stands, so the description reads as the movie's tag stream:
//
//   movie L T R B fps F [chars N] [words W1 .. W6]   the header (first); the frame count is the number
//                                                   of "show" lines, the character count the largest
//                                                   id unless "chars" gives it
//   show [N]                 ShowFrame (N defaults to the timeline's frame index from 0)
//   background C             SetBackgroundColor
//   label NAME               FrameLabel
//   do ACTIONS               DoAction
//   bitmap ID TEXTURE W H    Bitmap (a sprite of the movie's sprite library)
//   sound ID NAME            DefineSound
//   startsound ID [SOUNDINFO]  StartSound
//   streamhead R S C COMP SR SS SC N [latency L]  SoundStreamHead (one byte per field)
//   buttonsound ID S0 S1 S2 S3  DefineButtonSound (0: no sound)
//   edittext ID L T R B [font NAME H] [colour C] [maxlen N] [align left|right|centre|justify]
//            [margins L R] [indent I] [leading D] [var NAME] [text KEY] [wordwrap] [multiline]
//            [password] [readonly] [autosize] [noselect] [border] [outlines]
//   place DEPTH ID [name N] [MATRIX] [cx ..] [ratio R] [clip D]   PlaceObject2
//   move DEPTH [char ID] [name N] [MATRIX] [cx ..] [ratio R] [clip D]   PlaceObject2, move flag
//   place1 ID DEPTH [MATRIX] [cx ..]   PlaceObject;  remove DEPTH: RemoveObject2;  remove1 ID DEPTH
//   export ID NAME [ID NAME ..]        ExportAssets
//   import URL ID NAME [..]  / import2 URL ID NAME [..]   ImportAssets / ImportAssets2
//   raw CODE [BYTE ..]       any tag with the bytes given
//   sprite ID ... endsprite  DefineSprite: the lines between are the sprite's own stream
//   shape ID L T R B [tag 2|22|32|83] ... end
//       fill solid C | fill linear|radial [MATRIX] stop RATIO C .. | fill bitmap ID [clipped]
//       [nosmooth] [MATRIX] | fill type N;  line W C;
//       style [move X Y] [fill0 I] [fill1 I] [line I] [newstyles]  (after newstyles, fill and line
//       lines are the record's new styles up to the next record);  edge DX DY;  curve CX CY AX AY
//   text ID L T R B [MATRIX] [tag 11|33] ... end
//       record [font NAME height H] [colour C] [x X] [y Y] text KEY
//   button ID [menu] [tag 7|34] ... end   (DefineButton2 unless tag 7)
//       record up,over,down,hit ID DEPTH [MATRIX] [cx ..]
//       on CONDITIONS [key K] do ACTIONS   (DefineButton2; conditions idle-overup, overup-idle,
//          overup-overdown, overdown-overup, overdown-outdown, outdown-overdown, outdown-idle,
//          idle-overdown, overdown-idle, joined by ',')
//       do ACTIONS   (DefineButton)
//
//   MATRIX: [scale SX SY] [skew R0 R1] [at TX TY];  cx RM GM BM AM RA GA BA AA (8.8 multipliers)
//   SOUNDINFO: [in N] [out N] [loops N] [envelope POS L R]* [nomultiple] [stop]
//   ACTIONS, separated by ';': stop, play, next, prev, stopsounds, pop, getvar, getmember,
//     callmethod, goto N, gotolabel NAME, geturl URL TARGET, push string S|float F|null|undefined|
//     register N|bool N|double D|int N|const8 N|const16 N, code C [BYTE ..] (raw)
//
// --dump prints the header, the tags (a sprite's own tags indented) and the characters that the
// movie's readers make when its frames are stepped; with --frames N it then plays N frames, one per
// update, and prints each update's labels, navigation switches and actions as they happen, then the
// frame and the display tree (depth, character, name, position, alpha, a sprite's frame).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KzfDescription.h"
#include "KzfDump.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    return kzfmake::Dump(argv[2], stdout) ? 0 : 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--dump" && std::string(argv[2]) == "--frames") {
    const int frames = std::atoi(argv[3]);
    if (frames <= 0) {
      std::fprintf(stderr, "kzfmake: --frames needs a number of frames\n");
      return 2;
    }
    return kzfmake::Dump(argv[4], stdout, frames) ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: kzfmake IN.kzf.txt OUT.kzf | kzfmake --dump [--frames N] IN.kzf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kzfmake: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<KIV::uint8> bytes;
  std::string error;
  if (!kzfmake::Compile(text.str(), &bytes, &error)) {
    std::fprintf(stderr, "kzfmake: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "kzfmake: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
