# Scrolling watermark, pass from the left side to the right: the mark moves
# across the picture, after which the right-side patterns follow.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
