// The page's icon, drawn here rather than kept as binary files: one shape
// (a rounded square with a V) as SVG for browsers that take it, and as PNG
// at the sizes an installed app needs, rasterised with a few samples a pixel.

import { deflateSync } from "node:zlib";

const kBackground = [0x2b, 0x6c, 0xb0];
const kInk = [0xff, 0xff, 0xff];
// The V on a 16-unit square, as the favicon draws it.
const kV = [[3, 4], [5, 4], [8, 11], [11, 4], [13, 4], [9, 13], [7, 13]];

/// The icon as SVG; `maskable` fills the whole square, which the system
/// crops to its own shape, and keeps the V inside the safe circle.
export function iconSvg({ maskable = false } = {}) {
  const corner = maskable ? 0 : 3;
  const points = kV.map(([x, y]) => (maskable ? [4 + x / 2, 4 + y / 2] : [x, y]).join(",")).join(" ");
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">` +
    `<rect width="16" height="16" rx="${corner}" fill="#2b6cb0"/>` +
    `<polygon points="${points}" fill="#ffffff"/></svg>\n`;
}

function insidePolygon(points, x, y) {
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const [xi, yi] = points[i];
    const [xj, yj] = points[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

function insideRoundedSquare(corner, x, y) {
  const cx = Math.min(Math.max(x, corner), 16 - corner);
  const cy = Math.min(Math.max(y, corner), 16 - corner);
  return (x - cx) ** 2 + (y - cy) ** 2 <= corner ** 2;
}

// RGBA pixels of the icon at `size` pixels square, 4x4 samples a pixel.
function pixels(size, maskable) {
  const corner = maskable ? 0 : 3;
  const v = maskable ? kV.map(([x, y]) => [4 + x / 2, 4 + y / 2]) : kV;
  const samples = 4;
  const out = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let square = 0;
      let ink = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = ((px + (sx + 0.5) / samples) * 16) / size;
          const y = ((py + (sy + 0.5) / samples) * 16) / size;
          if (!insideRoundedSquare(corner, x, y)) continue;
          square++;
          if (insidePolygon(v, x, y)) ink++;
        }
      }
      const at = (py * size + px) * 4;
      const share = square === 0 ? 0 : ink / square;
      for (let c = 0; c < 3; c++) out[at + c] = Math.round(kBackground[c] * (1 - share) + kInk[c] * share);
      out[at + 3] = Math.round((255 * square) / (samples * samples));
    }
  }
  return out;
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/// The icon as a PNG of `size` pixels square.
export function iconPng(size, { maskable = false } = {}) {
  const rgba = pixels(size, maskable);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/// The icon files of the site: name -> contents, and the manifest's list.
export function iconFiles() {
  const files = {
    "icon.svg": iconSvg(),
    "icon-192.png": iconPng(192),
    "icon-512.png": iconPng(512),
    "icon-maskable-512.png": iconPng(512, { maskable: true }),
    "apple-touch-icon.png": iconPng(180),
  };
  const manifestIcons = [
    { src: "icon.svg", sizes: "any", type: "image/svg+xml" },
    { src: "icon-192.png", sizes: "192x192", type: "image/png" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png" },
    { src: "icon-maskable-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
  ];
  return { files, manifestIcons };
}
