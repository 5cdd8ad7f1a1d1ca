// The @font-face rules of the three bundled font families, made by the build (tools/embeddedFonts.ts).
declare module "virtual:velmora-fonts.css";
