# Empty dependencies file for revuva_log.
# This may be replaced when dependencies are built.
