/** The product's small mark: five rising stages in a rounded square. */
export function LogoMark({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 28 28" aria-hidden="true" className="logo-mark">
      <rect width="28" height="28" rx="8" fill="var(--accent-command)" />
      <path d="M7 19.5 11 14l3.5 3.5L21 9" fill="none" stroke="#fff" strokeWidth="2.2" strokeLinecap="round" strokeLinejoin="round" />
      <circle cx="21" cy="9" r="1.8" fill="#fff" />
    </svg>
  );
}
