# Scrolling watermark, right side, fade: the first mark image (markfile1)
# fades into the second (markfile2) over fadelen frames.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
