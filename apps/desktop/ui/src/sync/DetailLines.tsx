// A host's text where a screen shows it whole, kept as the host broke it into lines (the paths a pass held, one per
// line), each line its own block so that none runs into the next.

export interface DetailLinesProps {
  text: string;
  className: string;
  lineClassName: string;
}

export function DetailLines({ text, className, lineClassName }: DetailLinesProps) {
  return (
    <div className={className}>
      {text.split("\n").map((line, i) => (
        <div key={i} className={lineClassName}>
          {line}
        </div>
      ))}
    </div>
  );
}
