// The computer's 64-key keyboard as it is laid out: rows from the top, each
// key with the name the key table gives it first, the legend printed on it
// (lines from the top of the cap) and its width in quarters of a letter key.
// Keys the controller cannot see (they are not in the matrix) have no name.
// The page draws its keyboard from this, and the tests hold it against the
// tool's key table: every key of the matrix once, nothing else bindable.

const k = (name, legend, width = 4) => ({ name, legend, width });

/// The main block, row by row; each row ends with the function key beside it.
export const kKeyboardRows = [
  {
    keys: [
      k("BACKARROW", "←"), k("ONE", "!\n1"), k("TWO", "\"\n2"), k("THREE", "#\n3"), k("FOUR", "$\n4"),
      k("FIVE", "%\n5"), k("SIX", "&\n6"), k("SEVEN", "'\n7"), k("EIGHT", "(\n8"), k("NINE", ")\n9"),
      k("ZERO", "0"), k("+", "+"), k("-", "−"), k("POUND", "£"), k("HOME", "CLR\nHOME"),
      k("INSTDEL", "INST\nDEL"),
    ],
    function: k("F1", "F1\nF2", 6),
  },
  {
    keys: [
      k("CONTROL", "CTRL", 6), k("Q", "Q"), k("W", "W"), k("E", "E"), k("R", "R"), k("T", "T"),
      k("Y", "Y"), k("U", "U"), k("I", "I"), k("O", "O"), k("P", "P"), k("@", "@"), k("*", "*"),
      k("ARROWUP", "π\n↑"), k(null, "RESTORE", 6),
    ],
    function: k("F3", "F3\nF4", 6),
  },
  {
    keys: [
      k("RUNSTOP", "RUN\nSTOP"), k(null, "SHIFT\nLOCK"), k("A", "A"), k("S", "S"), k("D", "D"),
      k("F", "F"), k("G", "G"), k("H", "H"), k("J", "J"), k("K", "K"), k("L", "L"),
      k("COLON", "[\n:"), k(";", "]\n;"), k("=", "="), k("RETURN", "RETURN", 8),
    ],
    function: k("F5", "F5\nF6", 6),
  },
  {
    keys: [
      k("COMMODORE", "C="), k("SHIFTLEFT", "SHIFT", 6), k("Z", "Z"), k("X", "X"), k("C", "C"),
      k("V", "V"), k("B", "B"), k("N", "N"), k("M", "M"), k(",", "<\n,"), k(".", ">\n."),
      k("/", "?\n/"), k("SHIFTRIGHT", "SHIFT", 6), k("CURSORDOWN", "CRSR\n⇕"), k("CURSORLEFT", "CRSR\n⇔"),
    ],
    function: k("F7", "F7\nF8", 6),
  },
  // The space bar starts under X.
  { indent: 14, keys: [k("SPACE", "", 36)] },
];

/// Every key drawn, in rows from the top, the function keys last.
export function allKeys() {
  return [...kKeyboardRows.flatMap((row) => row.keys), ...kKeyboardRows.flatMap((row) => (row.function ? [row.function] : []))];
}
