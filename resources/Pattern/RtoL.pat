# Scrolling watermark, pass from the right side to the left: the mark moves
# back across the picture, after which the left-side patterns follow.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
