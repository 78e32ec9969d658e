# native tests and fuzz targets of the portable modules
