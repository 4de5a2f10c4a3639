# Scrolling watermark, left side, steady: the first mark image (markfile1)
# stays for looplen frames.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
