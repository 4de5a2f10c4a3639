# Scrolling watermark, right side, fade: the second mark image (markfile2)
# fades back into the first (markfile1) over fadelen frames.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
