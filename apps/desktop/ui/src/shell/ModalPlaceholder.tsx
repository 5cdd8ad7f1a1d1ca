/** Stands in for a modal whose screen is not in the program yet; it can only be closed. */
export function ModalPlaceholder({ title, onClose }: { title: string; onClose: () => void }) {
  return (
    <div className="shell-overlay modal-overlay velmora-fade" onMouseDown={onClose}>
      <div className="modal-box modal-placeholder velmora-modal" role="dialog" aria-label={title} onMouseDown={(e) => e.stopPropagation()}>
        <h2>{title}</h2>
        <p>This step is not available yet.</p>
        <button type="button" className="btn btn-outline" onClick={onClose}>
          Close
        </button>
      </div>
    </div>
  );
}

export default ModalPlaceholder;
