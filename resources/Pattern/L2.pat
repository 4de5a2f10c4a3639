# Scrolling watermark, left side, steady: the second mark image (markfile2)
# stays for looplen frames.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
