# Empty dependencies file for revuva_screen.
# This may be replaced when dependencies are built.
