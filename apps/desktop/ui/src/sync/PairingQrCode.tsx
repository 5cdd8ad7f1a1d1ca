// The pairing offer as a QR code: a vector image drawn from React elements (no style sheet is injected, so it works
// under the page's content policy), black on white, with a quiet zone of four modules, at error-correction level L
// (raised when the symbol size allows it).

import { QRCodeSVG } from "qrcode.react";

export const QR_SIZE = 256;

export function PairingQrCode({ data }: { data: string }) {
  return (
    <QRCodeSVG
      value={data}
      size={QR_SIZE}
      level="L"
      boostLevel
      marginSize={4}
      fgColor="#000000"
      bgColor="#ffffff"
      className="sync-qr"
      data-testid="pairing-qr"
      aria-label="Pairing QR code"
    />
  );
}
